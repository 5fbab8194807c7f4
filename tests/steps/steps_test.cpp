// The learner's steps (tools/gallery_steps) on the program as built and on fixtures: each step's
// picture is the expected picture of the frame cut short there, and each step line says what GL
// made of the call, a changed mode, a batch left open, an unknown call and a death included.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "expected_picture.h"
#include "gallery_description.h"
#include "image.h"
#include "pixel_probe.h"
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
    options.arguments = {"--plain", program, run.directory};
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
