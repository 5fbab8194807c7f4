// The steps' window (tools/gallery_step_viewer) on a display: real keys step it through a set of
// steps typed here, and the title and the pixels read back show the step that each key moves to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "child_process.h"
#include "image.h"
#include "time_scale.h"
#include "x_window.h"

namespace {

constexpr const char* viewerTool = GALLERY_STEP_VIEWER;
constexpr const char* workDir = STEP_VIEWER_TEST_DIR;
// The viewer reading a few small pictures and showing one: well under a second.
const std::chrono::milliseconds viewerPatience = harness::scaled(std::chrono::seconds{10});

// Seven steps: two outside every batch, a batch of three (steps 2 to 4), one of two (5 and 6),
// and the frame's end outside again.
struct TypedStep {
    int batch;
    const char* line;
    std::uint32_t colour; // the step's picture is this colour all over
};
const std::vector<TypedStep> typedSteps = {
    {0, "step 1: glClear(GL_COLOR_BUFFER_BIT) (scene/gallery.cpp:10): the window cleared",
     0x202020},
    {1, "step 2: glBegin(GL_TRIANGLES) (scene/gallery.cpp:12): opens batch 1", 0xC00000},
    {1, "step 3: glVertex2f(10, 10) (scene/gallery.cpp:13): vertex 1", 0x00C000},
    {1, "step 4: glEnd() (scene/gallery.cpp:14): ends batch 1", 0x0000C0},
    {2, "step 5: glBegin(GL_LINES) (scene/gallery.cpp:16): opens batch 2", 0xC0C000},
    {2, "step 6: glEnd() (scene/gallery.cpp:18): ends batch 2", 0x00C0C0},
    {0, "step 7: glFlush() (app/main.cpp:40): the frame flushed", 0xC000C0},
};
constexpr int pictureWidth = 120;
constexpr int pictureHeight = 90;

// The steps' folder as gallery_steps writes it, for the typed steps; one for each case and each
// display server, since the cases run side by side.
std::string writeSteps(const std::string& name)
{
    const char* server = std::getenv("TAVRILON_DISPLAY_SERVER");
    std::string directory =
        std::string(workDir) + "/" + (server != nullptr ? server : "xvfb") + "." + name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream index(directory + "/steps.txt");
    for (std::size_t i = 0; i < typedSteps.size(); ++i) {
        index << typedSteps[i].batch << '\t' << typedSteps[i].line << '\n';
        const harness::Image picture{
            pictureWidth, pictureHeight,
            std::vector<std::uint32_t>(static_cast<std::size_t>(pictureWidth) * pictureHeight,
                                       typedSteps[i].colour)};
        const std::string number = std::to_string(i + 1);
        EXPECT_TRUE(harness::writePng(
            picture, directory + "/step-" + std::string(3 - number.size(), '0') + number + ".png"));
    }
    return directory;
}

// Whether every pixel of the frame is this colour.
bool allOf(const harness::Image& frame, std::uint32_t colour)
{
    if (frame.width < pictureWidth || frame.height < pictureHeight) {
        return false;
    }
    for (int row = 0; row < pictureHeight; ++row) {
        for (int column = 0; column < pictureWidth; ++column) {
            if (frame.at(column, frame.height - 1 - row) != colour) {
                return false;
            }
        }
    }
    return true;
}

class StepViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ChildOptions options;
        options.arguments = {
            writeSteps(::testing::UnitTest::GetInstance()->current_test_info()->name())};
        viewer_ = std::make_unique<harness::ChildProcess>(viewerTool, options);
        x_.watch(viewer_.get());
        const std::optional<Window> found = x_.waitForWindow(typedSteps[0].line);
        ASSERT_TRUE(found) << "no window titled with the first step's line; the viewer said: "
                           << viewer_->standardError();
        window_ = *found;
    }

    // Waits until the window shows step `number` (from 1): its line as the title, its picture.
    void expectStep(int number, const std::string& after)
    {
        const TypedStep& step = typedSteps[static_cast<std::size_t>(number - 1)];
        std::string title;
        harness::Image last;
        const std::optional<harness::Image> shown = x_.waitForFrame(
            window_,
            [&](const harness::Image& frame) {
                title = x_.title(window_);
                return title == step.line && allOf(frame, step.colour);
            },
            viewerPatience, &last, "step " + std::to_string(number));
        EXPECT_TRUE(shown) << "after " << after << ", the window should show step " << number
                           << "; its title is \"" << title << "\", its top-left pixel " << std::hex
                           << last.at(0, last.height - 1);
    }

    // Presses the keys in turn, each named as XStringToKeysym names it: "Right:3" waits for
    // step 3 after Right; a key without a step moves nothing, as the key after it shows.
    void walk(const std::string& keys)
    {
        std::istringstream words(keys);
        std::string pressed;
        for (std::string word; words >> word;) {
            const std::size_t colon = word.find(':');
            const std::string name = word.substr(0, colon);
            const KeySym key = XStringToKeysym(name.c_str());
            ASSERT_NE(key, static_cast<KeySym>(NoSymbol)) << name;
            x_.pressKey(window_, key);
            pressed += (pressed.empty() ? "" : ", ") + name;
            if (colon != std::string::npos) {
                expectStep(std::stoi(word.substr(colon + 1)), pressed);
            }
        }
    }

    harness::XConnection x_;
    std::unique_ptr<harness::ChildProcess> viewer_;
    Window window_ = 0;
};

TEST_F(StepViewer, OpensOnTheFirstStep)
{
    expectStep(1, "opening");
}

// Left on the first step stays there: the Right after it goes to the second.
TEST_F(StepViewer, RightAndLeftMoveAStep)
{
    walk("Right:2 Right:3 Left:2 Left:1 Left Right:2");
}

// Up from inside a batch goes to its start; Down from the last batch stays there.
TEST_F(StepViewer, DownAndUpMoveToTheStartOfABatch)
{
    walk("Down:2 Down:5 Up:2 Right:3 Up:2 End:7 Up:5 Down Right:6");
}

TEST_F(StepViewer, PageDownAndPageUpMoveByBatchToo)
{
    walk("Page_Down:2 Page_Down:5 Page_Up:2");
}

// Right on the last step stays there: the Left after it goes to the one before.
TEST_F(StepViewer, HomeAndEndGoToTheFirstAndLastStep)
{
    walk("End:7 Right Left:6 Home:1");
}

TEST_F(StepViewer, QEndsIt)
{
    x_.pressKey(window_, XK_q);
    const std::optional<harness::ExitResult> end = viewer_->waitForExit(viewerPatience);
    ASSERT_TRUE(end) << "the viewer did not end on q";
    EXPECT_TRUE(end->exited && end->status == 0) << harness::describe(*end);
}

TEST_F(StepViewer, ClosingTheWindowEndsIt)
{
    x_.sendClose(window_);
    const std::optional<harness::ExitResult> end = viewer_->waitForExit(viewerPatience);
    ASSERT_TRUE(end) << "the viewer did not end when its window was closed";
    EXPECT_TRUE(end->exited && end->status == 0) << harness::describe(*end);
}

TEST(StepViewerWithoutDisplay, SaysWhereTheStepsAreAndEnds)
{
    const std::string directory = writeSteps("without_display");
    harness::ChildOptions options;
    options.arguments = {directory};
    options.display = ":4093";
    harness::ChildProcess viewer(viewerTool, options);
    const std::optional<harness::ExitResult> end = viewer.waitForExit(viewerPatience);
    ASSERT_TRUE(end) << "the viewer did not end without a display";
    EXPECT_TRUE(end->exited && end->status == 3) << harness::describe(*end);
    EXPECT_NE(viewer.standardError().find(directory), std::string::npos) << viewer.standardError();
}

} // namespace
