// The labelled gallery picture: tools/label-gallery runs on a fresh screenshot of the real
// program, and every label names the right element, points at its white pixels, stays inside
// the picture, and covers none of the drawing. docs/gallery.png is what the script makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "demo_process.h"
#include "frame.h"
#include "scene_mapping.h"

namespace {

using harness::Frame;

constexpr const char* labelsToolPath = GALLERY_LABELS_TOOL;
constexpr const char* sourceDir = TAVRILON_SOURCE_DIR;
constexpr const char* workDir = GALLERY_TEST_DIR;

// How the gallery draws each batch, as far as where its pixels can be is concerned.
enum class Shape {
    points,         // each vertex a pixel
    separateLines,  // GL_LINES: vertices in pairs
    openPolyline,   // GL_LINE_STRIP
    closedPolyline, // GL_LINE_LOOP
    triangles,      // GL_TRIANGLES
    triangleStrip,  // GL_TRIANGLE_STRIP
    triangleFan,    // GL_TRIANGLE_FAN
    quads,          // GL_QUADS
    quadStrip,      // GL_QUAD_STRIP
    convexPolygon,  // GL_POLYGON
};

struct ScenePoint {
    double x;
    double y;
};

// One batch of the frame, as the program is meant to draw it: the axes first, then the
// gallery's sixteen batches in order.
struct Batch {
    int number;
    std::string labelStart; // what the label naming it begins with
    Shape shape;
    std::vector<ScenePoint> vertices;
    bool numbered; // whether its vertices carry their numbers in the picture
};

const std::vector<Batch> batches = {
    {0,
     "GL_LINES",
     Shape::separateLines,
     {{-1.0, 0.0}, {1.0, 0.0}, {0.0, -1.0}, {0.0, 1.0}},
     false},
    {1, "GL_LINES 0x0101 width 1", Shape::separateLines, {{-0.1, 1.0}, {-1.0, 1.0}}, false},
    {2, "GL_LINES 0x00FF width 1", Shape::separateLines, {{-0.1, 0.9}, {-1.0, 0.9}}, false},
    {3, "GL_LINES 0x1C47 width 1", Shape::separateLines, {{-0.1, 0.8}, {-1.0, 0.8}}, false},
    {4, "GL_LINES 0x0101 width 5", Shape::separateLines, {{-0.1, 0.7}, {-1.0, 0.7}}, false},
    {5, "GL_LINES 0x00FF width 5", Shape::separateLines, {{-0.1, 0.6}, {-1.0, 0.6}}, false},
    {6, "GL_LINES 0x1C47 width 5", Shape::separateLines, {{-0.1, 0.5}, {-1.0, 0.5}}, false},
    {7,
     "GL_LINES",
     Shape::separateLines,
     {{-1.0, 0.4},
      {-1.0, 0.1},
      {-1.0, 0.4},
      {-0.8, 0.4},
      {-1.0, 0.25},
      {-0.8, 0.25},
      {-1.0, 0.1},
      {-0.8, 0.1}},
     false},
    {8,
     "GL_LINE_STRIP",
     Shape::openPolyline,
     {{-0.6, 0.3}, {-0.3, 0.2}, {-0.65, 0.2}, {-0.4, 0.05}},
     true},
    {9,
     "GL_LINE_LOOP",
     Shape::closedPolyline,
     {{-0.65, 0.45}, {-0.1, 0.4}, {-0.1, 0.1}, {-0.4, 0.4}},
     true},
    {10,
     "GL_POINTS",
     Shape::points,
     {{0.1, 0.1},
      {0.1, 0.2},
      {0.1, 0.3},
      {0.1, 0.4},
      {0.1, 0.5},
      {0.1, 0.6},
      {0.1, 0.7},
      {0.1, 0.8},
      {0.1, 0.9},
      {0.1, 1.0}},
     false},
    {11, "GL_TRIANGLES", Shape::triangles, {{0.2, 1.0}, {0.5, 1.0}, {0.35, 0.6}}, false},
    {12,
     "GL_TRIANGLE_STRIP",
     Shape::triangleStrip,
     {{0.2, 0.5}, {0.2, 0.1}, {0.4, 0.3}, {0.5, 0.4}, {0.4, 0.1}},
     true},
    {13,
     "GL_TRIANGLE_FAN",
     Shape::triangleFan,
     {{0.5, 0.5}, {0.5, 0.7}, {0.6, 0.6}, {0.7, 0.5}, {0.6, 0.4}},
     true},
    {14, "GL_QUADS", Shape::quads, {{-1.0, -0.2}, {-0.6, -0.2}, {-0.5, -0.5}, {-0.8, -0.75}}, true},
    {15,
     "GL_QUAD_STRIP",
     Shape::quadStrip,
     {{-0.1, -0.1}, {-0.3, -0.1}, {-0.124, -0.4}, {-0.27, -0.3}, {-0.35, -0.6}, {-0.4, -0.5}},
     true},
    {16,
     "GL_POLYGON",
     Shape::convexPolygon,
     {{0.1, -0.25}, {0.7, -0.3}, {1.0, -0.5}, {0.6, -0.8}, {0.3, -0.6}},
     true},
};

// Positions in the screenshot's window coordinates, in pixels from the lower-left corner.
using scene_mapping::WindowPoint;

WindowPoint inWindow(ScenePoint point)
{
    return scene_mapping::sceneToWindow(point.x, point.y);
}

std::vector<WindowPoint> verticesInWindow(const Batch& batch)
{
    std::vector<WindowPoint> vertices;
    for (const ScenePoint& point : batch.vertices) {
        vertices.push_back(inWindow(point));
    }
    return vertices;
}

using Segment = std::pair<WindowPoint, WindowPoint>;
using Triangle = std::vector<WindowPoint>;

// The segments a line batch draws, in window coordinates.
std::vector<Segment> segmentsOf(const Batch& batch)
{
    const std::vector<WindowPoint> v = verticesInWindow(batch);
    std::vector<Segment> segments;
    if (batch.shape == Shape::separateLines) {
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            segments.emplace_back(v[i], v[i + 1]);
        }
    } else if (batch.shape == Shape::openPolyline || batch.shape == Shape::closedPolyline) {
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            segments.emplace_back(v[i], v[i + 1]);
        }
        if (batch.shape == Shape::closedPolyline) {
            segments.emplace_back(v.back(), v.front());
        }
    }
    return segments;
}

// The triangles a filled batch covers, in window coordinates, following each mode's rule for
// which vertices make which triangle.
std::vector<Triangle> trianglesOf(const Batch& batch)
{
    const std::vector<WindowPoint> v = verticesInWindow(batch);
    std::vector<Triangle> triangles;
    switch (batch.shape) {
    case Shape::triangles:
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            triangles.push_back({v[i], v[i + 1], v[i + 2]});
        }
        break;
    case Shape::triangleStrip:
        for (size_t i = 0; i + 2 < v.size(); ++i) {
            triangles.push_back({v[i], v[i + 1], v[i + 2]});
        }
        break;
    case Shape::triangleFan:
    case Shape::convexPolygon:
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            triangles.push_back({v[0], v[i], v[i + 1]});
        }
        break;
    case Shape::quads:
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            triangles.push_back({v[i], v[i + 1], v[i + 2]});
            triangles.push_back({v[i], v[i + 2], v[i + 3]});
        }
        break;
    case Shape::quadStrip:
        // Pair k and pair k + 1 make the quad k0, k1, (k+1)1, (k+1)0.
        for (size_t i = 0; i + 3 < v.size(); i += 2) {
            triangles.push_back({v[i], v[i + 1], v[i + 3]});
            triangles.push_back({v[i], v[i + 3], v[i + 2]});
        }
        break;
    default: break;
    }
    return triangles;
}

double distance(WindowPoint a, WindowPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double distanceToSegment(WindowPoint p, const Segment& segment)
{
    const auto [a, b] = segment;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

// 0 inside the triangle, else the distance to its nearest edge.
double distanceToTriangle(WindowPoint p, const Triangle& t)
{
    const auto side = [&](WindowPoint a, WindowPoint b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const double s0 = side(t[0], t[1]);
    const double s1 = side(t[1], t[2]);
    const double s2 = side(t[2], t[0]);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
        return 0.0;
    }
    return std::min({distanceToSegment(p, {t[0], t[1]}), distanceToSegment(p, {t[1], t[2]}),
                     distanceToSegment(p, {t[2], t[0]})});
}

// How far a window position is from the nearest part of what a batch draws, in pixels.
double distanceToBatch(WindowPoint p, const Batch& batch)
{
    double nearest = std::numeric_limits<double>::infinity();
    if (batch.shape == Shape::points) {
        for (const ScenePoint& point : batch.vertices) {
            nearest = std::min(nearest, distance(p, inWindow(point)));
        }
    }
    for (const Segment& segment : segmentsOf(batch)) {
        nearest = std::min(nearest, distanceToSegment(p, segment));
    }
    for (const Triangle& triangle : trianglesOf(batch)) {
        nearest = std::min(nearest, distanceToTriangle(p, triangle));
    }
    return nearest;
}

// A label as gallery_labels --list reports it.
struct Label {
    int batch;
    int vertexNumber; // 0 for a label naming the mode
    int column;       // the screenshot pixel it points at, row 0 at the top
    int row;
    int left, top, right, bottom; // the box of its glyphs in the picture
    std::string text;
};

// The labelled picture's layout as gallery_labels --canvas reports it.
struct Canvas {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int scale = 0;
};

std::optional<Frame> readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Frame frame;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        frame.pixels.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 |
                               static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    return frame;
}

// The pixel at (column, row) counted from the top, as an image stores it.
std::uint32_t pixelAt(const Frame& frame, int column, int row)
{
    return frame.at(column, frame.height - 1 - row);
}

int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// A shell command made of the given words, each quoted.
std::string commandLine(std::initializer_list<std::string> words)
{
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "" : " ") + quoted(word);
    }
    return line;
}

// Everything the tests look at, made once: a screenshot of the real program under a private X
// server, the picture that tools/label-gallery makes from it, the labels' list and layout, and
// the picture the script makes from the committed screenshot. Kept in the build tree, so that a
// person can look at them after a run.
class GalleryPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string dir = workDir;
        mkdir(dir.c_str(), 0755);
        const std::string tools = std::string(sourceDir) + "/tools/";
        const std::string screenshot = dir + "/screenshot.png";
        const std::string picture = dir + "/gallery.png";
        const std::string fromDocs = dir + "/gallery-from-docs.png";
        std::remove(screenshot.c_str());
        std::remove(picture.c_str());
        std::remove(fromDocs.c_str());

        const std::string labelGallery = tools + "label-gallery";
        captureStatus = run(commandLine({tools + "with-xvfb", tools + "capture-screenshot",
                                         harness::demoBinary(), screenshot}));
        scriptStatus = run(commandLine({labelGallery, labelsToolPath, screenshot, picture}));
        docsScriptStatus =
            run(commandLine({labelGallery, labelsToolPath,
                             std::string(sourceDir) + "/docs/screenshot.png", fromDocs}));
        run(commandLine({labelsToolPath, "--canvas"}) + " > " + quoted(dir + "/canvas.txt"));
        run(commandLine({labelsToolPath, "--list"}) + " > " + quoted(dir + "/labels.txt"));

        std::ifstream canvasFile(dir + "/canvas.txt");
        canvasFile >> canvas.width >> canvas.height >> canvas.left >> canvas.top >> canvas.scale;
        std::ifstream listFile(dir + "/labels.txt");
        for (std::string line; std::getline(listFile, line);) {
            std::istringstream fields(line);
            Label label;
            fields >> label.batch >> label.vertexNumber >> label.column >> label.row >>
                label.left >> label.top >> label.right >> label.bottom >> std::ws;
            std::getline(fields, label.text);
            labels.push_back(label);
        }
        shot = readPng(screenshot);
        labelled = readPng(picture);
        labelledFromDocs = readPng(fromDocs);
        committed = readPng(std::string(sourceDir) + "/docs/gallery.png");
    }

    void SetUp() override
    {
        ASSERT_EQ(captureStatus, 0) << "no screenshot of the program";
        ASSERT_TRUE(shot) << "the screenshot is not a readable PNG";
        ASSERT_EQ(scriptStatus, 0) << "tools/label-gallery failed";
        ASSERT_TRUE(labelled) << "tools/label-gallery made no readable PNG";
        ASSERT_GT(canvas.scale, 0) << "gallery_labels --canvas gave no layout";
        ASSERT_FALSE(labels.empty()) << "gallery_labels --list gave no labels";
    }

    // Whether screenshot pixel (column, row) is white, or one within `radius` of it.
    static bool whiteNear(int column, int row, int radius)
    {
        for (int r = row - radius; r <= row + radius; ++r) {
            for (int c = column - radius; c <= column + radius; ++c) {
                if (pixelAt(*shot, c, r) == harness::white) {
                    return true;
                }
            }
        }
        return false;
    }

    static bool insideSomeBox(int x, int y, int slack)
    {
        return std::any_of(labels.begin(), labels.end(), [&](const Label& label) {
            return x >= label.left - slack && x < label.right + slack && y >= label.top - slack &&
                   y < label.bottom + slack;
        });
    }

    static inline int captureStatus = -1;
    static inline int scriptStatus = -1;
    static inline int docsScriptStatus = -1;
    static inline Canvas canvas;
    static inline std::vector<Label> labels;
    static inline std::optional<Frame> shot;
    static inline std::optional<Frame> labelled;
    static inline std::optional<Frame> labelledFromDocs;
    static inline std::optional<Frame> committed;
};

TEST_F(GalleryPicture, HasTheSizeItsLayoutGives)
{
    EXPECT_EQ(labelled->width, canvas.width);
    EXPECT_EQ(labelled->height, canvas.height);
    EXPECT_GE(canvas.scale, 2) << "the picture is meant to be enlarged, for readable labels";
}

TEST_F(GalleryPicture, ShowsTheWholeScreenshotEnlarged)
{
    // Each screenshot pixel becomes a scale x scale square, white where the screenshot is
    // white: nothing is covered, and nothing moved.
    int covered = 0;
    for (int row = 0; row < shot->height; ++row) {
        for (int column = 0; column < shot->width; ++column) {
            const bool white = pixelAt(*shot, column, row) == harness::white;
            for (int dy = 0; dy < canvas.scale; ++dy) {
                for (int dx = 0; dx < canvas.scale; ++dx) {
                    const int x = canvas.left + canvas.scale * column + dx;
                    const int y = canvas.top + canvas.scale * row + dy;
                    if (white && pixelAt(*labelled, x, y) != harness::white && covered++ < 5) {
                        ADD_FAILURE()
                            << "screenshot pixel (" << column << ", " << row
                            << ") is white, picture pixel (" << x << ", " << y << ") is not";
                    }
                }
            }
        }
    }
    EXPECT_EQ(covered, 0) << "picture pixels that should show the drawing's white";
}

TEST_F(GalleryPicture, NamesEveryBatchOnceByItsMode)
{
    for (const Batch& batch : batches) {
        const auto count = std::count_if(labels.begin(), labels.end(), [&](const Label& label) {
            return label.batch == batch.number && label.vertexNumber == 0;
        });
        EXPECT_EQ(count, 1) << "labels naming batch " << batch.number;
        for (const Label& label : labels) {
            if (label.batch == batch.number && label.vertexNumber == 0) {
                EXPECT_EQ(label.text.substr(0, batch.labelStart.size()), batch.labelStart)
                    << "batch " << batch.number << " is labelled \"" << label.text
                    << "\", expected it to begin with \"" << batch.labelStart << "\"";
            }
        }
    }
}

TEST_F(GalleryPicture, PointsEveryModeLabelAtAWhitePixelOfItsBatch)
{
    for (const Label& label : labels) {
        if (label.vertexNumber != 0) {
            continue;
        }
        const auto batch = std::find_if(batches.begin(), batches.end(),
                                        [&](const Batch& b) { return b.number == label.batch; });
        ASSERT_NE(batch, batches.end()) << "\"" << label.text << "\" names no batch";
        const int windowRow = scene_mapping::imageRow(label.row);
        const WindowPoint centre = {label.column + 0.5, windowRow + 0.5};
        EXPECT_LE(distanceToBatch(centre, *batch), 1.5)
            << "\"" << label.text << "\" points at (" << label.column << ", " << label.row
            << "), away from batch " << label.batch;
        EXPECT_TRUE(whiteNear(label.column, label.row, 1))
            << "\"" << label.text << "\" points at (" << label.column << ", " << label.row
            << "), where nothing is drawn\n"
            << shot->neighbourhood(label.column, windowRow);
    }
}

TEST_F(GalleryPicture, NumbersTheVerticesInSubmissionOrderNextToEachVertex)
{
    for (const Batch& batch : batches) {
        std::vector<const Label*> numbers;
        for (const Label& label : labels) {
            if (label.batch == batch.number && label.vertexNumber != 0) {
                numbers.push_back(&label);
            }
        }
        if (!batch.numbered) {
            EXPECT_TRUE(numbers.empty()) << "batch " << batch.number << " has vertex numbers";
            continue;
        }
        ASSERT_EQ(numbers.size(), batch.vertices.size())
            << "vertex numbers of batch " << batch.number;
        for (const Label* number : numbers) {
            const int k = number->vertexNumber;
            ASSERT_GE(k, 1);
            ASSERT_LE(static_cast<size_t>(k), batch.vertices.size());
            EXPECT_EQ(number->text, std::to_string(k));
            // The number points at its own vertex, the pixel the vertex lands in...
            const WindowPoint vertex = inWindow(batch.vertices[static_cast<size_t>(k) - 1]);
            const int column = static_cast<int>(std::floor(vertex.x));
            const int row = scene_mapping::imageRow(static_cast<int>(std::floor(vertex.y)));
            EXPECT_EQ(number->column, column) << "batch " << batch.number << " vertex " << k;
            EXPECT_EQ(number->row, row) << "batch " << batch.number << " vertex " << k;
            EXPECT_TRUE(whiteNear(column, row, 2))
                << "batch " << batch.number << " vertex " << k << " at (" << column << ", " << row
                << ") is not drawn";
            // ...and stands right beside it in the picture.
            const double x = canvas.left + canvas.scale * (column + 0.5);
            const double y = canvas.top + canvas.scale * (row + 0.5);
            const double centreX = (number->left + number->right) / 2.0;
            const double centreY = (number->top + number->bottom) / 2.0;
            EXPECT_LE(std::hypot(centreX - x, centreY - y), 24.0)
                << "batch " << batch.number << " vertex " << k << "'s number stands far from it";
        }
    }
}

TEST_F(GalleryPicture, KeepsEveryLabelInsideThePictureAndApartFromTheOthers)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& a = labels[i];
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= canvas.width &&
                    a.bottom <= canvas.height)
            << "\"" << a.text << "\" at [" << a.left << ", " << a.right << ") x [" << a.top << ", "
            << a.bottom << ") is not inside the " << canvas.width << " x " << canvas.height
            << " picture";
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const Label& b = labels[j];
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << "\"" << a.text << "\" (batch " << a.batch << ") overlaps \""
                               << b.text << "\" (batch " << b.batch << ")";
        }
    }
}

TEST_F(GalleryPicture, KeepsEveryLabelOffTheDrawing)
{
    // No label's box reaches a white pixel of the enlarged screenshot.
    for (const Label& label : labels) {
        int touched = 0;
        for (int y = label.top; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x) {
                const int column = (x - canvas.left) / canvas.scale;
                const int row = (y - canvas.top) / canvas.scale;
                if (x >= canvas.left && y >= canvas.top && column < shot->width &&
                    row < shot->height && pixelAt(*shot, column, row) == harness::white) {
                    ++touched;
                }
            }
        }
        EXPECT_EQ(touched, 0) << "\"" << label.text << "\" (batch " << label.batch
                              << ") covers pixels of the drawing";
    }
}

TEST_F(GalleryPicture, DrawsEachLabelInsideItsBox)
{
    // The boxes that the checks above rely on are where the text really is: every pixel that is
    // neither black nor white belongs to a label's box, and every box holds some of them.
    const auto coloured = [](std::uint32_t colour) {
        return colour != harness::white && colour != harness::black;
    };
    int stray = 0;
    for (int y = 0; y < labelled->height; ++y) {
        for (int x = 0; x < labelled->width; ++x) {
            if (coloured(pixelAt(*labelled, x, y)) && !insideSomeBox(x, y, 1) && stray++ < 5) {
                ADD_FAILURE() << "picture pixel (" << x << ", " << y << ") is drawn outside "
                              << "every label's box";
            }
        }
    }
    EXPECT_EQ(stray, 0);
    for (const Label& label : labels) {
        int inked = 0;
        for (int y = label.top; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x) {
                inked += coloured(pixelAt(*labelled, x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 0) << "\"" << label.text << "\" is not drawn";
    }
}

TEST_F(GalleryPicture, InTheDocsIsWhatTheScriptMakesFromTheCommittedScreenshot)
{
    ASSERT_EQ(docsScriptStatus, 0) << "tools/label-gallery failed on docs/screenshot.png";
    ASSERT_TRUE(labelledFromDocs);
    ASSERT_TRUE(committed) << "docs/gallery.png is missing";
    EXPECT_TRUE(*committed == *labelledFromDocs)
        << "docs/gallery.png is out of date or was edited by hand: run make gallery";
}

} // namespace
