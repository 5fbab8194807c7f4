// The labelled gallery picture: tools/label-gallery runs on a fresh screenshot of the real
// program, and every element of the gallery's description has its label, placed by the rule of
// tools/gallery_labels.cpp, which points at its white pixels, stands clearly nearer them than
// any other element's, stays inside the picture and covers none of the drawing, in a box that
// fits its text as drawn. That the committed pictures are what the program and the script make
// now is made_by_make_pictures's check (tools/remake-pictures --check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "calls_cause.h"
#include "child_process.h"
#include "gallery_description.h"
#include "image.h"
#include "pixel_probe.h"
#include "scene_mapping.h"

namespace {

using harness::Image;
using harness::readPng;

constexpr const char* labelsToolPath = GALLERY_LABELS_TOOL;
constexpr const char* sourceDir = TAVRILON_SOURCE_DIR;
constexpr const char* workDir = GALLERY_TEST_DIR;

// Positions in the screenshot's window coordinates, in pixels from the lower-left corner, as
// the scene maps to them; every message gives image coordinates instead, from the upper-left
// corner, as the labels' list and every image viewer count them.
using scene_mapping::WindowPoint;

WindowPoint inWindow(const gallery::Vertex& vertex)
{
    return scene_mapping::sceneToWindow(vertex.x, vertex.y);
}

// The modes whose picture shows the order of the vertices: the labelled picture numbers them.
// In GL_LINES, GL_POINTS and GL_TRIANGLES each piece stands alone, so the order shows nothing.
bool verticesNumbered(gallery::Mode mode)
{
    using gallery::Mode;
    return mode != Mode::lines && mode != Mode::points && mode != Mode::triangles;
}

// Where the labels come from: a rule, placing them where the gallery's description puts each
// element; an element needs nothing of its own for it.
constexpr const char* labelRule = "the rule of tools/gallery_labels.cpp, which labels every "
                                  "element of the gallery's description";
// What a label away from the program's white pixels means when the program's calls are the
// description's (when they are not, the check says that instead: Misses below): the rule misjudges
// where the element's pixels lie.
constexpr const char* drawnElsewhere =
    "the program draws what the gallery's description says, so the rule misjudges where its "
    "pixels lie: see piecesOf() and sitesOf() in tools/gallery_labels.cpp";

// What a mode label must begin with: the mode's GL name, and for a stippled line its pattern in
// hex and its width.
std::string modeText(const gallery::Element& element)
{
    std::string text = gallery::glName(element.mode);
    if (element.stipple != gallery::solid) {
        char state[32];
        std::snprintf(state, sizeof state, " 0x%04X width %d", element.stipple, element.lineWidth);
        text += state;
    }
    return text;
}

using Segment = std::pair<WindowPoint, WindowPoint>;
using Triangle = std::vector<WindowPoint>;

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

// How far a window position is from the nearest part of what an element draws, in pixels: its
// points, its line segments and its filled pieces, as its mode makes them.
double distanceToElement(WindowPoint p, const gallery::Element& element)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const std::vector<size_t>& piece : gallery::pieces(element)) {
        std::vector<WindowPoint> corners;
        for (const size_t i : piece) {
            corners.push_back(inWindow(element.vertices[i]));
        }
        if (corners.size() == 1) {
            nearest = std::min(nearest, distance(p, corners[0]));
        } else if (corners.size() == 2) {
            nearest = std::min(nearest, distanceToSegment(p, {corners[0], corners[1]}));
        } else {
            // A convex piece as a fan of triangles from its first corner.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                nearest = std::min(nearest,
                                   distanceToTriangle(p, {corners[0], corners[i], corners[i + 1]}));
            }
        }
    }
    return nearest;
}

// The misses of one check of the labels against the screenshot. Each is a failure of its own,
// unless the program's GL calls depart from the gallery's description: the rule places the labels
// by the description, so they then miss the program's pixels wherever the two disagree, and one
// line says so instead (tests/support/calls_cause.h).
class Misses {
public:
    Misses() = default;
    Misses(const Misses&) = delete;
    Misses& operator=(const Misses&) = delete;
    ~Misses()
    {
        if (misses_.empty()) {
            return;
        }
        if (const auto cause = harness::callsCause()) {
            ADD_FAILURE()
                << "the labels, placed where the description draws, miss the screenshot's "
                << "drawing in " << misses_.size() << " places: " << *cause;
            return;
        }
        for (const std::ostringstream& miss : misses_) {
            ADD_FAILURE() << miss.str();
        }
    }
    std::ostream& add() { return misses_.emplace_back(); }

private:
    std::deque<std::ostringstream> misses_;
};

// A label as gallery_labels --list reports it.
struct Label {
    std::string element; // the element it names
    int vertexNumber;    // 0 for a label naming the mode
    int column;          // the screenshot pixel it points at, in image coordinates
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

// The pixel at (column, row) counted from the top, as an image stores it.
std::uint32_t pixelAt(const Image& frame, int column, int row)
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
// server, the picture that tools/label-gallery makes from it, and the labels' list and layout.
// Kept in the build tree, so that a person can look at them after a run.
class GalleryPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string dir = workDir;
        mkdir(dir.c_str(), 0755);
        const std::string tools = std::string(sourceDir) + "/tools/";
        const std::string screenshot = dir + "/screenshot.png";
        const std::string picture = dir + "/gallery.png";
        std::remove(screenshot.c_str());
        std::remove(picture.c_str());

        const std::string labelGallery = tools + "label-gallery";
        captureStatus =
            run(commandLine({tools + "capture-screenshot", harness::demoBinary(), screenshot}));
        scriptStatus = run(commandLine({labelGallery, labelsToolPath, screenshot, picture}) +
                           " 2> " + quoted(dir + "/label-gallery.err"));
        std::ifstream errors(dir + "/label-gallery.err");
        std::ostringstream errorText;
        errorText << errors.rdbuf();
        scriptErrors = errorText.str();
        // Why the tool fails, if it does, is the script's run's to say, once.
        run(commandLine({labelsToolPath, "--canvas"}) + " > " + quoted(dir + "/canvas.txt") +
            " 2> /dev/null");
        run(commandLine({labelsToolPath, "--list"}) + " > " + quoted(dir + "/labels.txt") +
            " 2> /dev/null");

        std::ifstream canvasFile(dir + "/canvas.txt");
        canvasFile >> canvas.width >> canvas.height >> canvas.left >> canvas.top >> canvas.scale;
        std::ifstream listFile(dir + "/labels.txt");
        for (std::string line; std::getline(listFile, line);) {
            // The element's name holds spaces and commas: the fields are separated by tabs.
            std::istringstream fields(line);
            Label label;
            std::getline(fields, label.element, '\t');
            fields >> label.vertexNumber >> label.column >> label.row >> label.left >> label.top >>
                label.right >> label.bottom;
            fields.ignore(1, '\t');
            std::getline(fields, label.text);
            labels.push_back(label);
        }
        shot = readPng(screenshot);
        labelled = readPng(picture);
    }

    // Every check needs the labelled picture; only the first says why there is none.
    void SetUp() override
    {
        ASSERT_EQ(captureStatus, 0) << "no screenshot of the program";
        ASSERT_TRUE(shot) << "the screenshot is not a readable PNG";
        if (scriptStatus != 0) {
            if (!scriptFailureReported) {
                scriptFailureReported = true;
                FAIL() << "tools/label-gallery failed: " << scriptErrors;
            }
            GTEST_SKIP() << "no labelled picture: tools/label-gallery failed, as said above";
        }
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

    // What the screenshot shows at (column, row), in words: "white", "black, nothing drawn", or
    // "#RRGGBB, a colour other than the drawing's white".
    static std::string seenThere(int column, int row)
    {
        const std::uint32_t colour = pixelAt(*shot, column, row);
        if (colour == harness::white) {
            return "white";
        }
        if (colour == harness::black) {
            return "black, nothing drawn";
        }
        return harness::colourName(colour) + ", a colour other than the drawing's white";
    }

    // The screenshot's pixels around (column, row), top row first: '#' white, '.' black, '?'
    // any other colour, the pixel itself in brackets.
    static std::string neighbourhood(int column, int row)
    {
        constexpr int radius = 4;
        std::string picture = "  around (" + std::to_string(column) + ", " + std::to_string(row) +
                              ") in image coordinates:\n";
        for (int r = row - radius; r <= row + radius; ++r) {
            picture += "   ";
            for (int c = column - radius; c <= column + radius; ++c) {
                const std::uint32_t colour = pixelAt(*shot, c, r);
                const char mark = colour == harness::white   ? '#'
                                  : colour == harness::black ? '.'
                                                             : '?';
                const bool centre = c == column && r == row;
                picture += centre ? '[' : ' ';
                picture += mark;
                picture += centre ? ']' : ' ';
            }
            picture += '\n';
        }
        return picture;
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
    static inline std::string scriptErrors;
    static inline bool scriptFailureReported = false;
    static inline Canvas canvas;
    static inline std::vector<Label> labels;
    static inline std::optional<Image> shot;
    static inline std::optional<Image> labelled;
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
    Misses misses;
    int covered = 0;
    for (int row = 0; row < shot->height; ++row) {
        for (int column = 0; column < shot->width; ++column) {
            const bool white = pixelAt(*shot, column, row) == harness::white;
            for (int dy = 0; dy < canvas.scale; ++dy) {
                for (int dx = 0; dx < canvas.scale; ++dx) {
                    const int x = canvas.left + canvas.scale * column + dx;
                    const int y = canvas.top + canvas.scale * row + dy;
                    if (white && pixelAt(*labelled, x, y) != harness::white && covered++ < 5) {
                        misses.add() << "screenshot pixel (" << column << ", " << row
                                     << ") is white, picture pixel (" << x << ", " << y << ") is "
                                     << harness::colourName(pixelAt(*labelled, x, y))
                                     << " (image coordinates): a label covers the drawing";
                    }
                }
            }
        }
    }
    if (covered > 5) {
        misses.add() << covered << " picture pixels in all that should show the drawing's white";
    }
}

TEST_F(GalleryPicture, NamesEveryElementOnceByItsMode)
{
    for (const gallery::Element& element : gallery::scene()) {
        std::vector<const Label*> named;
        for (const Label& label : labels) {
            if (label.element == element.name && label.vertexNumber == 0) {
                named.push_back(&label);
            }
        }
        EXPECT_EQ(named.size(), 1U)
            << "the " << element.name << " (" << gallery::glName(element.mode) << ") has "
            << named.size() << " labels naming its mode, expected the one of " << labelRule;
        const std::string wanted = modeText(element);
        for (const Label* label : named) {
            EXPECT_EQ(label->text.substr(0, wanted.size()), wanted)
                << "the " << element.name << " is labelled \"" << label->text
                << "\", expected a text that begins with \"" << wanted << "\"";
        }
    }
    for (const Label& label : labels) {
        const bool known = std::any_of(
            gallery::scene().begin(), gallery::scene().end(),
            [&](const gallery::Element& element) { return element.name == label.element; });
        EXPECT_TRUE(known) << "\"" << label.text << "\" names \"" << label.element
                           << "\", which is no element of the gallery";
    }
}

TEST_F(GalleryPicture, PointsEveryModeLabelAtAWhitePixelOfItsElement)
{
    Misses misses;
    for (const Label& label : labels) {
        if (label.vertexNumber != 0) {
            continue;
        }
        const auto element =
            std::find_if(gallery::scene().begin(), gallery::scene().end(),
                         [&](const gallery::Element& each) { return each.name == label.element; });
        ASSERT_NE(element, gallery::scene().end()) << "\"" << label.text << "\" names no element";
        const WindowPoint centre = {label.column + 0.5, scene_mapping::imageRow(label.row) + 0.5};
        EXPECT_LE(distanceToElement(centre, *element), 1.5)
            << "\"" << label.text << "\" points at pixel (" << label.column << ", " << label.row
            << ") in image coordinates, away from the " << label.element << ": " << labelRule
            << ", points it elsewhere";
        if (!whiteNear(label.column, label.row, 1)) {
            misses.add() << "\"" << label.text << "\" points at pixel (" << label.column << ", "
                         << label.row << ") in image coordinates, a pixel of the " << label.element
                         << " in the gallery's description, and the screenshot shows "
                         << seenThere(label.column, label.row) << " there: " << drawnElsewhere
                         << "\n"
                         << neighbourhood(label.column, label.row);
        }
    }
}

TEST_F(GalleryPicture, NumbersTheVerticesInSubmissionOrderNextToEachVertex)
{
    Misses misses;
    for (const gallery::Element& element : gallery::scene()) {
        std::vector<const Label*> numbers;
        for (const Label& label : labels) {
            if (label.element == element.name && label.vertexNumber != 0) {
                numbers.push_back(&label);
            }
        }
        if (!verticesNumbered(element.mode)) {
            EXPECT_TRUE(numbers.empty())
                << "the " << element.name << " has vertex numbers, though in "
                << gallery::glName(element.mode) << " their order shows nothing";
            continue;
        }
        ASSERT_EQ(numbers.size(), element.vertices.size())
            << "vertex numbers of the " << element.name << " (" << gallery::glName(element.mode)
            << ", whose picture shows the order): " << labelRule << ", numbers each vertex";
        for (const Label* number : numbers) {
            const int k = number->vertexNumber;
            ASSERT_GE(k, 1);
            ASSERT_LE(static_cast<size_t>(k), element.vertices.size());
            EXPECT_EQ(number->text, std::to_string(k));
            // The number points at its own vertex, the pixel the vertex lands in...
            const WindowPoint vertex = inWindow(element.vertices[static_cast<size_t>(k) - 1]);
            const int column = static_cast<int>(std::floor(vertex.x));
            const int row = scene_mapping::imageRow(static_cast<int>(std::floor(vertex.y)));
            const std::string which = "the " + element.name + "'s vertex " + std::to_string(k);
            EXPECT_EQ(number->column, column) << which;
            EXPECT_EQ(number->row, row) << which;
            if (!whiteNear(column, row, 2)) {
                misses.add() << which << ", in pixel (" << column << ", " << row
                             << ") in image coordinates, has no white pixel within 2 of it; the "
                                "screenshot shows "
                             << seenThere(column, row) << " there: " << drawnElsewhere << "\n"
                             << neighbourhood(column, row);
            }
            // ...and stands right beside it in the picture.
            const double x = canvas.left + canvas.scale * (column + 0.5);
            const double y = canvas.top + canvas.scale * (row + 0.5);
            const double centreX = (number->left + number->right) / 2.0;
            const double centreY = (number->top + number->bottom) / 2.0;
            EXPECT_LE(std::hypot(centreX - x, centreY - y), 24.0)
                << which << "'s number stands far from it";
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
            EXPECT_TRUE(apart) << "\"" << a.text << "\" (" << a.element << ") overlaps \"" << b.text
                               << "\" (" << b.element << ")";
        }
    }
}

TEST_F(GalleryPicture, KeepsEveryLabelOffTheDrawing)
{
    // No label's box reaches a white pixel of the enlarged screenshot.
    Misses misses;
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
        if (touched > 0) {
            misses.add() << "\"" << label.text << "\" (" << label.element << ") covers " << touched
                         << " white pixels of the screenshot, where " << labelRule
                         << ", keeps it off the drawing that the description makes: "
                         << drawnElsewhere;
        }
    }
}

TEST_F(GalleryPicture, StandsEachLabelClearlyNearerItsOwnElement)
{
    // A label is read as naming what it stands nearest to: every other element's white pixels
    // are at least half as far again from its box as its own element's. Each white pixel of the
    // screenshot is the nearest element's, if it lies within the element's line width (and a
    // pixel of rasterising latitude) of what the element draws.
    constexpr double clearlyNearer = 1.5;
    Misses misses;
    const std::vector<gallery::Element>& scene = gallery::scene();
    std::vector<std::vector<std::pair<int, int>>> whitePixels(scene.size());
    for (int row = 0; row < shot->height; ++row) {
        for (int column = 0; column < shot->width; ++column) {
            if (pixelAt(*shot, column, row) != harness::white) {
                continue;
            }
            const WindowPoint centre = {column + 0.5, scene_mapping::imageRow(row) + 0.5};
            double nearest = std::numeric_limits<double>::infinity();
            size_t owner = scene.size();
            for (size_t e = 0; e < scene.size(); ++e) {
                const double d = distanceToElement(centre, scene[e]);
                if (d < nearest && d <= scene[e].lineWidth / 2.0 + 1.5) {
                    nearest = d;
                    owner = e;
                }
            }
            if (owner < scene.size()) {
                whitePixels[owner].emplace_back(column, row);
            }
        }
    }
    // How far a box is from the nearest of some screenshot pixels, each a scale x scale square
    // of the picture.
    const auto distanceFrom = [&](const Label& label,
                                  const std::vector<std::pair<int, int>>& pixels) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const auto& [column, row] : pixels) {
            const int left = canvas.left + canvas.scale * column;
            const int top = canvas.top + canvas.scale * row;
            const int dx = std::max({label.left - (left + canvas.scale), 0, left - label.right});
            const int dy = std::max({label.top - (top + canvas.scale), 0, top - label.bottom});
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        return nearest;
    };
    for (const Label& label : labels) {
        const auto own =
            std::find_if(scene.begin(), scene.end(),
                         [&](const gallery::Element& each) { return each.name == label.element; });
        ASSERT_NE(own, scene.end()) << "\"" << label.text << "\" names no element";
        const double ownDistance =
            distanceFrom(label, whitePixels[static_cast<size_t>(own - scene.begin())]);
        if (std::isinf(ownDistance)) {
            continue; // its element has no white pixel: the checks of where it points say so
        }
        for (size_t e = 0; e < scene.size(); ++e) {
            if (scene[e].name == label.element || whitePixels[e].empty()) {
                continue;
            }
            const double otherDistance = distanceFrom(label, whitePixels[e]);
            if (otherDistance < clearlyNearer * ownDistance) {
                misses.add() << "\"" << label.text << "\" stands " << ownDistance
                             << " pixels from the " << label.element << "'s white pixels and "
                             << otherDistance << " from the " << scene[e].name
                             << "'s: " << labelRule << ", puts it where it may be read as the "
                             << scene[e].name << "'s";
            }
        }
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
            if (coloured(pixelAt(*labelled, x, y)) && !insideSomeBox(x, y, 0) && stray++ < 5) {
                ADD_FAILURE() << "picture pixel (" << x << ", " << y << ") in image coordinates "
                              << "is drawn outside every label's box";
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

TEST_F(GalleryPicture, FitsEachBoxToItsText)
{
    // A box no larger than its text: the labels' font is monospaced, so a box of n characters
    // is n cells of one width. The text's ink starts in the left half of the first cell and ends
    // in the right half of the last, every cell of a character other than a space holds some of
    // it, and it reaches into the upper and the lower half of the box.
    const auto coloured = [](std::uint32_t colour) {
        return colour != harness::white && colour != harness::black;
    };
    for (const Label& label : labels) {
        ASSERT_FALSE(label.text.empty());
        const double cell =
            static_cast<double>(label.right - label.left) / static_cast<double>(label.text.size());
        const std::string which = "\"" + label.text + "\" (" + label.element + ") in [" +
                                  std::to_string(label.left) + ", " + std::to_string(label.right) +
                                  ") x [" + std::to_string(label.top) + ", " +
                                  std::to_string(label.bottom) + ")";
        int inkLeft = label.right;
        int inkRight = label.left - 1;
        int inkTop = label.bottom;
        int inkBottom = label.top - 1;
        std::vector<bool> cellInked(label.text.size(), false);
        for (int y = label.top; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x) {
                if (!coloured(pixelAt(*labelled, x, y))) {
                    continue;
                }
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
                const auto k = static_cast<size_t>((x - label.left) / cell);
                cellInked[std::min(k, cellInked.size() - 1)] = true;
            }
        }
        if (inkRight < inkLeft) {
            continue; // not drawn at all: DrawsEachLabelInsideItsBox says so
        }
        EXPECT_LT(inkLeft, label.left + cell / 2.0) << which << ": its ink starts at x " << inkLeft;
        EXPECT_GE(inkRight, label.right - cell / 2.0)
            << which << ": its ink ends at x " << inkRight;
        const double middle = (label.top + label.bottom) / 2.0;
        EXPECT_LT(inkTop, middle) << which << ": its ink starts at y " << inkTop;
        EXPECT_GE(inkBottom, middle) << which << ": its ink ends at y " << inkBottom;
        for (size_t k = 0; k < label.text.size(); ++k) {
            const double cellLeft = label.left + static_cast<double>(k) * cell;
            EXPECT_TRUE(label.text[k] == ' ' || cellInked[k])
                << which << ": no ink where its character " << k + 1 << ", '" << label.text[k]
                << "', should be, in x [" << cellLeft << ", " << cellLeft + cell << ")";
        }
    }
}

} // namespace
