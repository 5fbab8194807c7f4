// The learner's steps (tools/gallery_steps) on the program as built and on fixtures: each step's
// picture is the expected picture of the frame cut short there, and each step line says what GL
// made of the call, a changed mode, a batch left open, an unknown call and a death included; and
// the tour's pictures made of them (tools/step-pictures), its strips and its animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "expected_calls.h"
#include "expected_picture.h"
#include "gallery_description.h"
#include "image.h"
#include "pixel_probe.h"
#include "scene_mapping.h"
#include "time_scale.h"

namespace {

constexpr const char* stepsTool = GALLERY_STEPS_TOOL;
constexpr const char* sourceDir = TAVRILON_SOURCE_DIR;
constexpr const char* workDir = STEPS_TEST_DIR;
// A run of the tool: the program's run, and drawing its frame again a step at a time.
const std::chrono::milliseconds toolPatience = harness::scaled(std::chrono::seconds{60});

// What the tool printed and wrote for one program.
struct Stepped {
    int status = -1;
    std::string output;
    std::string directory;
    std::vector<std::string> lines;
};

// The tool run on a program, once for the whole test binary. Callers name the program by a
// variable of their own: a temporary argument would make g++ 14 take the cached run handed back
// for a reference to it.
const Stepped& stepped(const std::string& program, const char* name)
{
    static std::map<std::string, Stepped> runs;
    if (const auto found = runs.find(name); found != runs.end()) {
        return found->second;
    }
    Stepped& run = runs[name];
    run.directory = std::string(workDir) + "/" + name;
    harness::ChildOptions options;
    options.arguments = {"--plain", "--strips", program, run.directory};
    harness::ChildProcess tool(stepsTool, options);
    const std::optional<harness::ExitResult> end = tool.waitForExit(toolPatience);
    if (!end) {
        tool.kill();
    }
    run.status = end && end->exited ? end->status : -1;
    run.output = tool.standardOutput();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
    }
    if (run.status < 0 || run.status == 2) {
        ADD_FAILURE() << "gallery_steps did not run on " << name << ": " << tool.standardError();
    }
    return run;
}

const Stepped& galleryRun()
{
    return stepped(harness::builtBinary(), "gallery");
}

// A fixture program of this folder's, or of script/compare's test (tests/tools).
std::string fixture(const std::string& name)
{
    return std::string(STEPS_FIXTURE_DIR) + "/" + name;
}

std::string compareFixture(const std::string& name)
{
    return std::string(COMPARE_FIXTURE_DIR) + "/" + name;
}

// The step line that holds this text, and its number; 0 when there is none.
std::size_t stepWith(const Stepped& run, const std::string& text, std::string* line = nullptr)
{
    for (const std::string& each : run.lines) {
        if (each.rfind("step ", 0) == 0 && each.find(text) != std::string::npos) {
            if (line != nullptr) {
                *line = each;
            }
            return std::stoul(each.substr(5));
        }
    }
    return 0;
}

// The step of a vertex ("vertex 2 of the quad"), and not of another whose name starts the same
// ("vertex 2 of the quad strip"); 0 when there is none.
std::size_t stepFor(const Stepped& run, const std::string& vertex)
{
    for (const char* next : {":", " makes", " starts", " is the hub"}) {
        if (const std::size_t step = stepWith(run, vertex + next); step != 0) {
            return step;
        }
    }
    return 0;
}

// The unmarked picture of a step.
harness::Image plainPicture(const Stepped& run, std::size_t step)
{
    std::ostringstream path;
    path << run.directory << "/plain/step-" << std::setw(3) << std::setfill('0') << step << ".png";
    const std::optional<harness::Image> picture = harness::readPng(path.str());
    EXPECT_TRUE(picture) << "no picture at " << path.str();
    return picture.value_or(harness::Image{});
}

// The line of a source file that holds this text: "scene/gallery.cpp line 133".
std::string sourceLine(const std::string& file, const std::string& text)
{
    std::ifstream source(std::string(sourceDir) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(text) != std::string::npos) {
            return file + " line " + std::to_string(number);
        }
    }
    ADD_FAILURE() << "no line of " << file << " holds " << text;
    return file;
}

// How many vertices the mode needs before it draws anything.
std::size_t fewestDrawn(gallery::Mode mode)
{
    using gallery::Mode;
    switch (mode) {
    case Mode::points: return 1;
    case Mode::lines:
    case Mode::lineStrip:
    case Mode::lineLoop: return 2;
    case Mode::triangles:
    case Mode::triangleStrip:
    case Mode::triangleFan:
    case Mode::polygon: return 3;
    case Mode::quads:
    case Mode::quadStrip: return 4;
    }
    return 1;
}

// The elements of a frame cut short after `sent` vertices of an element: the element with those
// vertices only, left out while they draw nothing.
void addCut(std::vector<gallery::Element>& elements, gallery::Element element, std::size_t sent)
{
    element.vertices.resize(sent);
    if (sent >= fewestDrawn(element.mode)) {
        elements.push_back(std::move(element));
    }
}

// Checks a step's picture against the expected picture of these elements, every pixel, each
// choice that GL leaves open taken as the picture shows it.
void expectPicture(const Stepped& run, std::size_t step, std::vector<gallery::Element> elements,
                   const std::string& label)
{
    ASSERT_GT(step, 0U) << "no step for " << label;
    const harness::Image seen = plainPicture(run, step);
    ASSERT_FALSE(seen.pixels.empty());
    const expected::Picture picture(expected::View{}, std::move(elements));
    const std::vector<harness::Probe> probes = picture.everyPixel(seen);
    EXPECT_TRUE(harness::matchesAll(seen, probes))
        << harness::describeMisses(seen, probes, "step " + std::to_string(step) + ", " + label);
}

// The gallery's batches as the steps name them: the axes, one batch of two elements, then each
// element of the gallery.
struct NamedBatch {
    std::string name;
    std::vector<gallery::Element> elements;
};

std::vector<NamedBatch> galleryBatches()
{
    std::vector<NamedBatch> batches = {{"the axes", gallery::axes()}};
    for (const gallery::Element& element : gallery::elements()) {
        batches.push_back({"the " + element.name, {element}});
    }
    return batches;
}

TEST(GallerySteps, StepTheWholeFrameToItsFlush)
{
    const Stepped& run = galleryRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(stepWith(run, "glFlush() (scene/display.cpp line "), 0U) << run.output;
    EXPECT_NE(run.output.find("contact sheet: " + run.directory + "/batch-"), std::string::npos)
        << run.output;
}

TEST(GallerySteps, EachBatchEndsOnThePictureOfTheElementsUpToIt)
{
    const Stepped& run = galleryRun();
    std::vector<gallery::Element> drawn;
    for (const NamedBatch& batch : galleryBatches()) {
        drawn.insert(drawn.end(), batch.elements.begin(), batch.elements.end());
        expectPicture(run, stepWith(run, "ends the batch of " + batch.name), drawn,
                      "the end of " + batch.name);
    }
}

TEST(GallerySteps, EachVertexShowsItsBatchUpToIt)
{
    const Stepped& run = galleryRun();
    std::vector<gallery::Element> before;
    for (const NamedBatch& batch : galleryBatches()) {
        std::size_t j = 0;
        for (std::size_t e = 0; e < batch.elements.size(); ++e) {
            for (std::size_t v = 1; v <= batch.elements[e].vertices.size(); ++v) {
                ++j;
                std::vector<gallery::Element> elements = before;
                elements.insert(elements.end(), batch.elements.begin(),
                                batch.elements.begin() + static_cast<std::ptrdiff_t>(e));
                addCut(elements, batch.elements[e], v);
                const std::string vertex = "vertex " + std::to_string(j) + " of " + batch.name;
                expectPicture(run, stepFor(run, vertex), elements, vertex);
            }
        }
        before.insert(before.end(), batch.elements.begin(), batch.elements.end());
    }
}

TEST(GallerySteps, NameThePrimitivesOfTheStripsTheFanAndTheLoop)
{
    const Stepped& run = galleryRun();
    const std::vector<std::string> said = {
        "vertex 3 of the triangle strip makes triangle 1-2-3: ",
        "glVertex3f(0.5, 0.4, 0) (" + sourceLine("scene/gallery.cpp", "glVertex3f(0.5f, 0.4f") +
            "): vertex 4 of the triangle strip makes triangle 2-3-4 (taken as 3-2-4, so that "
            "every triangle faces the same way), which has no area: nothing new is drawn",
        "vertex 5 of the triangle strip makes triangle 3-4-5: ",
        "vertex 1 of the triangle fan is the hub",
        "vertex 3 of the triangle fan makes triangle 1-2-3: ",
        "vertex 4 of the triangle fan makes triangle 1-3-4: ",
        "vertex 5 of the triangle fan makes triangle 1-4-5: ",
        "vertex 3 of the quad strip: the strip takes its vertices in pairs",
        "vertex 4 of the quad strip makes quad 1-2-4-3 (not 1-2-3-4): ",
        "vertex 6 of the quad strip makes quad 3-4-6-5 (not 3-4-5-6): ",
        std::string("vertex 3 of the line loop: segment 2-3; the edge back to vertex 1 closes ") +
            "the loop from whichever vertex is last at glEnd",
        "ends the batch of the line loop, the loop closed by the edge 4-1",
        "vertex 4 of the quad makes quad 1-2-3-4: ",
        "glLineStipple(1, 255) (scene/gallery.cpp line ",
        "nothing drawn; the dashed lines that follow use it",
    };
    for (const std::string& words : said) {
        EXPECT_NE(stepWith(run, words), 0U) << "no step says \"" << words << "\":\n" << run.output;
    }
}

// steps.txt, the index that the steps' window reads: each step's line as printed, and the number
// of its batch, counted from 1 in the gallery's order, from its glBegin to its glEnd (0 outside).
TEST(GallerySteps, IndexEachStepWithItsBatchForTheWindow)
{
    const Stepped& run = galleryRun();
    std::vector<std::string> printed;
    for (const std::string& line : run.lines) {
        if (line.rfind("step ", 0) == 0) {
            printed.push_back(line);
        }
    }
    std::ifstream index(run.directory + "/steps.txt");
    ASSERT_TRUE(index) << "no " << run.directory << "/steps.txt";
    std::vector<std::string> indexed;
    int batchesOpened = 0;
    bool open = false;
    for (std::string entry; std::getline(index, entry);) {
        const std::size_t tab = entry.find('\t');
        ASSERT_NE(tab, std::string::npos) << "no tab in \"" << entry << "\"";
        const std::string line = entry.substr(tab + 1);
        if (line.find(": opens the batch of ") != std::string::npos) {
            ++batchesOpened;
            open = true;
        }
        EXPECT_EQ(std::stoi(entry.substr(0, tab)), open ? batchesOpened : 0) << line;
        if (line.find(": ends the batch of ") != std::string::npos) {
            open = false;
        }
        indexed.push_back(line);
    }
    EXPECT_EQ(indexed, printed);
    EXPECT_EQ(static_cast<std::size_t>(batchesOpened), galleryBatches().size());
}

// The elements whose picture shows the order of their vertices, each with its strip's file, its
// number of vertices, typed from the gallery's numbers, and its row of the tour's table.
struct StripOf {
    std::string element;
    std::string file;
    std::size_t vertices;
    std::string row; // the row's first column
};

const std::vector<StripOf>& orderedElements()
{
    static const std::vector<StripOf> strips = {
        {"line strip", "line-strip.png", 4, "upper left: a line strip"},
        {"line loop", "line-loop.png", 4, "upper left: a line loop"},
        {"triangle strip", "triangle-strip.png", 5, "upper right: a triangle strip"},
        {"triangle fan", "triangle-fan.png", 5, "upper right: a triangle fan"},
        {"quad", "quad.png", 4, "lower left: a quadrilateral"},
        {"quad strip", "quad-strip.png", 6, "lower left: a quad strip"},
        {"pentagon", "pentagon.png", 5, "lower right: a pentagon"}};
    return strips;
}

// The files of a directory that end so, by name.
std::vector<std::string> filesEnding(const std::string& directory, const std::string& end)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > end.size() &&
            name.compare(name.size() - end.size(), end.size(), end) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A picture's pixel at a column and a row from the top.
std::uint32_t pixelAt(const harness::Image& picture, int column, int imageRow)
{
    return picture
        .pixels[static_cast<std::size_t>(imageRow) * static_cast<std::size_t>(picture.width) +
                static_cast<std::size_t>(column)];
}

// A strip's tiles, left to right: each a run of columns with a pixel that is not the background
// between them.
std::vector<harness::Image> tilesOf(const harness::Image& strip)
{
    constexpr std::uint32_t background = 0x303030; // the sheets' grey between the tiles
    std::vector<harness::Image> tiles;
    int first = -1;
    for (int column = 0; column <= strip.width; ++column) {
        bool drawn = false;
        for (int row = 0; column < strip.width && row < strip.height && !drawn; ++row) {
            drawn = pixelAt(strip, column, row) != background;
        }
        if (drawn && first < 0) {
            first = column;
        } else if (!drawn && first >= 0) {
            harness::Image tile{column - first, strip.height, {}};
            for (int row = 0; row < strip.height; ++row) {
                for (int c = first; c < column; ++c) {
                    tile.pixels.push_back(pixelAt(strip, c, row));
                }
            }
            tiles.push_back(std::move(tile));
            first = -1;
        }
    }
    return tiles;
}

// The centre of the cyan ring round the vertex just sent, in the tile's image coordinates (row 0
// at the top): its number is drawn above and to the right of it, so the ring holds the cyan
// pixels furthest left and furthest down.
std::optional<scene_mapping::WindowPoint> ringCentre(const harness::Image& tile)
{
    constexpr std::uint32_t cyan = 0x00FFFF;
    constexpr double radius = 6.0; // pixels, as the steps ring a vertex
    int left = tile.width;
    int bottom = -1;
    for (int row = 0; row < tile.height; ++row) {
        for (int column = 0; column < tile.width; ++column) {
            if (pixelAt(tile, column, row) == cyan) {
                left = std::min(left, column);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (bottom < 0) {
        return std::nullopt;
    }
    return scene_mapping::WindowPoint{left + radius, bottom - radius};
}

// Each element whose vertices' order shows has a strip, and nothing else has one: a tile for
// each of its vertices, the vertex ringed in tile k where the gallery puts vertex k.
TEST(GallerySteps, StripEachOrderedElementVertexByVertex)
{
    const Stepped& run = galleryRun();
    const std::string strips = run.directory + "/strips";
    ASSERT_TRUE(std::filesystem::is_directory(strips)) << run.output;
    std::vector<std::string> expected;
    for (const StripOf& strip : orderedElements()) {
        expected.push_back(strip.file);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesEnding(strips, ".png"), expected);

    constexpr double nearEnough = 2.0; // pixels, the ring's centre against the vertex's
    for (const StripOf& strip : orderedElements()) {
        const std::optional<harness::Image> picture = harness::readPng(strips + "/" + strip.file);
        ASSERT_TRUE(picture) << "no strip " << strip.file << " for the " << strip.element;
        const std::vector<harness::Image> tiles = tilesOf(*picture);
        ASSERT_EQ(tiles.size(), strip.vertices)
            << strip.file << ": a tile for each vertex of the " << strip.element;
        const std::vector<gallery::Vertex>& vertices = gallery::element(strip.element).vertices;
        const auto first = scene_mapping::sceneToWindow(vertices[0].x, vertices[0].y);
        const std::optional<scene_mapping::WindowPoint> firstRing = ringCentre(tiles[0]);
        ASSERT_TRUE(firstRing) << strip.file << ": no vertex ringed in its first tile";
        for (std::size_t k = 1; k < tiles.size(); ++k) {
            const auto vertex = scene_mapping::sceneToWindow(vertices[k].x, vertices[k].y);
            const std::optional<scene_mapping::WindowPoint> ring = ringCentre(tiles[k]);
            ASSERT_TRUE(ring) << strip.file << ": no vertex ringed in tile " << k + 1;
            // Image rows run down, window rows up.
            EXPECT_NEAR(ring->x - firstRing->x, vertex.x - first.x, nearEnough)
                << strip.file << ", tile " << k + 1 << ": not vertex " << k + 1 << " of the "
                << strip.element;
            EXPECT_NEAR(ring->y - firstRing->y, first.y - vertex.y, nearEnough)
                << strip.file << ", tile " << k + 1 << ": not vertex " << k + 1 << " of the "
                << strip.element;
        }
    }
}

// tools/step-pictures, which make pictures runs: the strips, and an animation with a frame for
// each call of the frame, in order, each the step's marked picture.
TEST(GallerySteps, MakeTheToursPicturesOfTheSteps)
{
    const Stepped& run = galleryRun();
    const std::string made = std::string(workDir) + "/tour";
    harness::ChildOptions options;
    options.arguments = {stepsTool, harness::builtBinary(), made};
    harness::ChildProcess pictures(std::string(sourceDir) + "/tools/step-pictures", options);
    const std::optional<harness::ExitResult> end = pictures.waitForExit(toolPatience);
    if (!end) {
        pictures.kill();
    }
    ASSERT_TRUE(end && end->exited && end->status == 0)
        << "tools/step-pictures failed: " << pictures.standardError();
    std::vector<std::string> expected;
    for (const StripOf& strip : orderedElements()) {
        expected.push_back(strip.file);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesEnding(made, ".png"), expected);

    // The frames of an earlier run are not this one's.
    const std::string frames = made + "/frames";
    std::filesystem::remove_all(frames);
    std::filesystem::create_directories(frames);
    harness::ChildOptions split;
    split.arguments = {made + "/first-frame.gif", "-coalesce", frames + "/frame-%03d.png"};
    harness::ChildProcess convert("convert", split);
    const std::optional<harness::ExitResult> splitEnd = convert.waitForExit(toolPatience);
    if (!splitEnd) {
        convert.kill();
    }
    ASSERT_TRUE(splitEnd && splitEnd->exited && splitEnd->status == 0) << convert.standardError();
    const std::size_t steps = trace::expectedCalls().size();
    ASSERT_EQ(filesEnding(frames, ".png").size(), steps)
        << "the animation has not a frame for each of the frame's " << steps << " calls";
    for (std::size_t step = 1; step <= steps; ++step) {
        std::ostringstream frame;
        frame << frames << "/frame-" << std::setw(3) << std::setfill('0') << step - 1 << ".png";
        std::ostringstream marked;
        marked << run.directory << "/step-" << std::setw(3) << std::setfill('0') << step << ".png";
        const std::optional<harness::Image> shown = harness::readPng(frame.str());
        const std::optional<harness::Image> stepped = harness::readPng(marked.str());
        ASSERT_TRUE(shown && stepped) << frame.str() << ", " << marked.str();
        EXPECT_TRUE(shown->pixels == stepped->pixels)
            << "frame " << step << " of the animation is not the picture of step " << step;
    }
}

// The tour shows each strip in its element's row, and the animation.
TEST(GallerySteps, TheTourShowsEachStripAndTheAnimation)
{
    std::ifstream tour(std::string(sourceDir) + "/docs/tour.md");
    ASSERT_TRUE(tour);
    std::vector<std::string> rows;
    std::string text;
    for (std::string line; std::getline(tour, line);) {
        text += line + "\n";
        if (line.rfind("| ", 0) == 0) {
            rows.push_back(line);
        }
    }
    EXPECT_NE(text.find("](steps/first-frame.gif)"), std::string::npos);
    for (const StripOf& strip : orderedElements()) {
        const std::string shown = "](steps/" + strip.file + ")";
        std::size_t rowsShowing = 0;
        for (const std::string& row : rows) {
            if (row.find(shown) != std::string::npos) {
                ++rowsShowing;
                EXPECT_EQ(row.rfind("| " + strip.row + " |", 0), 0U)
                    << strip.file << " is shown in a row that is not the " << strip.element
                    << "'s (\"" << strip.row << "\"): " << row;
            }
        }
        EXPECT_EQ(rowsShowing, 1U)
            << "docs/tour.md's table shows " << strip.file << " in " << rowsShowing << " rows";
    }
}

TEST(FixtureSteps, AChangedModeIsSteppedInItsOwnMode)
{
    const std::string program = fixture("changed_mode");
    const Stepped& run = stepped(program, "changed_mode");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string file = "tests/steps/changed_mode.cpp";
    EXPECT_NE(run.output.find("the GL_TRIANGLE_STRIP batch of " +
                              sourceLine(file, "glBegin(GL_TRIANGLE_STRIP)") +
                              ", which is no element of the gallery"),
              std::string::npos)
        << run.output;
    const std::vector<std::string> said = {
        "vertex 3 of the GL_TRIANGLE_STRIP batch makes triangle 1-2-3: ",
        std::string("vertex 4 of the GL_TRIANGLE_STRIP batch makes triangle 2-3-4 (taken as ") +
            "3-2-4, so that every triangle faces the same way): ",
        "vertex 6 of the GL_TRIANGLE_STRIP batch makes triangle 4-5-6 (taken as 5-4-6, ",
    };
    for (const std::string& words : said) {
        EXPECT_NE(stepWith(run, words), 0U) << "no step says \"" << words << "\":\n" << run.output;
    }
    gallery::Element strip = gallery::element("quad strip");
    strip.mode = gallery::Mode::triangleStrip;
    strip.name = "the quad strip's vertices as GL_TRIANGLE_STRIP";
    for (std::size_t j = 1; j <= strip.vertices.size(); ++j) {
        std::vector<gallery::Element> cut;
        addCut(cut, strip, j);
        expectPicture(
            run, stepFor(run, "vertex " + std::to_string(j) + " of the GL_TRIANGLE_STRIP batch"),
            cut, strip.name);
    }
}

TEST(FixtureSteps, ABatchLeftOpenRunsOnThroughTheNextGlBegin)
{
    const std::string program = compareFixture("unended_batch");
    const Stepped& run = stepped(program, "unended_batch");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string file = "tests/tools/unended_batch.cpp";
    EXPECT_NE(stepWith(run, "glBegin(GL_POINTS) (" + sourceLine(file, "glBegin(GL_POINTS)") +
                                "): refused (GL_INVALID_OPERATION), since the GL_LINES batch is "
                                "still open: its glEnd is missing, and the vertices that follow "
                                "run on in it as GL_LINES"),
              0U)
        << run.output;
    EXPECT_NE(stepWith(run, "vertex 3 of the GL_LINES batch starts a segment"), 0U) << run.output;
    EXPECT_NE(stepWith(run, "ends the GL_LINES batch; 1 vertex left over, which draws nothing"), 0U)
        << run.output;
}

TEST(FixtureSteps, ACallTheStepsCannotDrawStopsThemThere)
{
    const std::string program = fixture("unknown_call");
    const Stepped& run = stepped(program, "unknown_call");
    EXPECT_EQ(run.status, 1) << run.output;
    std::string line;
    const std::size_t step = stepWith(run, "glRectf(", &line);
    ASSERT_NE(step, 0U) << run.output;
    EXPECT_NE(line.find("(" + sourceLine("tests/steps/unknown_call.cpp", "glRectf(") +
                        "): the steps cannot draw it again (glRectf is not one of the calls that "
                        "the steps draw again), so they stop here"),
              std::string::npos)
        << line;
    EXPECT_EQ(stepWith(run, "step " + std::to_string(step + 1) + ":"), 0U)
        << "a step after the one the steps stop at:\n"
        << run.output;
    EXPECT_NE(stepWith(run, "vertex 2 of the GL_LINES batch makes segment 1-2"), 0U) << run.output;
}

// With no glClear, the first frame is one with the start-up in the trace: the second is stepped,
// and said to be.
TEST(FixtureSteps, AFrameNeverClearedIsSteppedAsTheSecond)
{
    const std::string program = compareFixture("uncleared_frame");
    const Stepped& run = stepped(program, "uncleared_frame");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the second frame, "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the first frame"), std::string::npos) << run.output;
}

TEST(FixtureSteps, AProgramThatDiesIsAnsweredWithItsDeath)
{
    const std::string program = compareFixture("crashing_frame");
    const Stepped& run = stepped(program, "crashing_frame");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("signal 11 (SIGSEGV"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no steps: the program died"), std::string::npos) << run.output;
    EXPECT_EQ(stepWith(run, ""), 0U) << run.output;
}

TEST(FixtureSteps, AFrameThatNeverEndsIsAnsweredWithWhereItWasStuck)
{
    const std::string program = compareFixture("endless_frame");
    const Stepped& run = stepped(program, "endless_frame");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the first frame never finished"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("at tests/tools/endless_frame.cpp line "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("no steps: a frame that never ends"), std::string::npos)
        << run.output;
    EXPECT_EQ(stepWith(run, ""), 0U) << run.output;
}

} // namespace
