// The traced call stream of a run with no input but the final q: every frame is exactly the
// expected frame, frames keep coming on their own (a count of them, each seen in the window),
// nothing is swapped, and the window is a single-buffered RGBA one with no depth buffer.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "call_comparison.h"
#include "call_listing.h"
#include "departure_words.h"
#include "expected_calls.h"
#include "frame_departures.h"
#include "scene_mapping.h"
#include "time_limits.h"
#include "time_scale.h"
#include "traced_run.h"
#include "traced_run_checks.h"
#include "waits.h"

namespace {

using trace::Call;

// The program is left alone until it has been seen drawing this many frames on its own, each
// one proven by a repaint: a block painted over its window from outside, which sends the program
// no event at all, is gone once its next frame is drawn. At the few hundred frames a second that
// it draws under apitrace this takes well under a second, and makes a trace of well under a
// megabyte.
constexpr int idleRepaints = 20;

// The block, in X's coordinates from the top-left corner, over empty space in the lower left,
// and the window pixel (from the lower left) at its centre.
constexpr int blockLeft = 20;
constexpr int blockTop = 520;
constexpr int blockSide = 40;
constexpr int blockCentreColumn = blockLeft + blockSide / 2;
constexpr int blockCentreRow = scene_mapping::defaultWindowSize - 1 - (blockTop + blockSide / 2);

constexpr std::chrono::milliseconds repaintPollInterval{2};

// The repaints seen in the idle run, before q.
int idleRepaintsSeen = 0;

// Paints the block white and waits for the program to draw the black background over it, again
// and again, until idleRepaints frames have been seen or harness::repaintsLimit has passed.
std::string watchRepaints(harness::XConnection& x, Window window)
{
    const harness::Wait wait(std::to_string(idleRepaints) + " repaints of the window with no input",
                             harness::repaintsLimit);
    const auto deadline = std::chrono::steady_clock::now() + harness::repaintsLimit;
    while (idleRepaintsSeen < idleRepaints && std::chrono::steady_clock::now() < deadline) {
        x.paintRectangle(window, blockLeft, blockTop, blockSide, blockSide, harness::white);
        for (;;) {
            const auto frame = x.grab(window);
            if (frame && !frame->isWhite(blockCentreColumn, blockCentreRow)) {
                ++idleRepaintsSeen;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(repaintPollInterval);
        }
    }
    if (idleRepaintsSeen < idleRepaints) {
        wait.ranOut();
    }
    return {};
}

const trace::TracedRun& idleRun()
{
    static const trace::TracedRun run = trace::traceUnlessUntraceable(watchRepaints);
    return run;
}

const trace::Frames& idleFrames()
{
    static const trace::Frames frames = trace::splitFrames(idleRun().calls);
    return frames;
}

// The first call with this name, or nullptr.
const Call* findCall(const std::vector<Call>& calls, const std::string& name)
{
    for (const Call& call : calls) {
        if (call.name == name) {
            return &call;
        }
    }
    return nullptr;
}

// A run that could not be traced fails one case, which says why; the others are skipped.
class IdleTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace::expectRunTraced(idleRun(), "IdleTrace",
                               "FirstFrameIsExactlyTheExpectedCallSequence");
    }
};

TEST_F(IdleTrace, QuitEndsTheTracedProgramWithStatusZero)
{
    EXPECT_TRUE(idleRun().exit.exited && idleRun().exit.status == 0)
        << harness::describe(idleRun().exit);
}

// The first frame against the gallery's description, batch by batch: each element that differs
// is named with what differs (a vertex, the mode, a state call) and both sides, an element added
// or left out as such, each with its line of the call dump.
TEST_F(IdleTrace, FirstFrameIsExactlyTheExpectedCallSequence)
{
    ASSERT_FALSE(idleFrames().frames.empty()) << "no frame (glClear ... glFlush) in the trace";
    const std::vector<Call>& first = idleFrames().frames[0];
    const std::vector<trace::Departure> departures = trace::departures(first);
    if (!departures.empty()) {
        std::string list;
        for (const trace::Departure& departure : departures) {
            const std::string from = departure.seen ? trace::madeAt(*departure.seen) : "";
            list +=
                "\n  " + trace::describe(departure, from.empty() ? from : from.substr(1)) +
                (departure.seen ? " (dump line " + std::to_string(departure.seen->line) + ")" : "");
        }
        FAIL() << "the program's first frame is not the gallery's description:" << list << "\n"
               << trace::remedy(departures) << trace::describeDropped(first) << "\n"
               << trace::keepDump(idleRun());
    }
    const auto comparison = trace::compareFrame(trace::expectedCalls(), first);
    ASSERT_FALSE(comparison.mismatch)
        << trace::describeMismatch(*comparison.mismatch, 1, first) << "\n"
        << trace::keepDump(idleRun());
    EXPECT_EQ(comparison.values.at("offsetX"), 0.0) << "the view offset starts at zero";
    EXPECT_EQ(comparison.values.at("offsetY"), 0.0) << "the view offset starts at zero";
}

// Against the first frame itself, not the expected one: a frame that departs from the expected
// frame is the case above's to report, and here every later frame must be the same, call for
// call and value for value (so its offset stays where no key moved it).
TEST_F(IdleTrace, EveryLaterFrameRepeatsTheFirstExactly)
{
    const auto& frames = idleFrames().frames;
    ASSERT_GE(frames.size(), 2u) << "only " << frames.size() << " frame(s) in the trace"
                                 << (idleRun().showedNothing.empty()
                                         ? ""
                                         : " (" + idleRun().showedNothing + ")");
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto comparison = trace::compareFrame(frames[0], frames[i]);
        ASSERT_FALSE(comparison.mismatch)
            << trace::describeMismatchWithFrame(*comparison.mismatch, i + 1, frames[0], frames[i])
            << "\n"
            << trace::keepDump(idleRun());
    }
}

// A count reached within a generous limit, not a rate: a slow machine only takes longer.
TEST_F(IdleTrace, FramesKeepComingWithNoInput)
{
    ASSERT_TRUE(idleRun().showedNothing.empty()) << idleRun().showedNothing;
    EXPECT_EQ(idleRepaintsSeen, idleRepaints)
        << "frames seen repainting the window with no input, within "
        << harness::describeLimit(harness::repaintsLimit);
    EXPECT_GE(idleFrames().frames.size(), static_cast<std::size_t>(idleRepaintsSeen))
        << "frames in the trace, against the repaints seen";
}

TEST_F(IdleTrace, NoBufferIsEverSwapped)
{
    for (const Call& call : idleRun().calls) {
        ASSERT_TRUE(call.name.find("SwapBuffers") == std::string::npos)
            << "a single-buffered window has nothing to swap: " << call.text << " (dump line "
            << call.line << ")" << trace::madeAt(call) << "\n"
            << trace::keepDump(idleRun());
    }
}

TEST_F(IdleTrace, NothingButWindowSystemCallsComesBetweenFrames)
{
    // Before the first frame the toolkit sets up the context and the viewport; from then on the
    // program calls GL only inside its frames, and the toolkit only makes the context current.
    const auto& between = idleFrames().between;
    ASSERT_FALSE(idleFrames().frames.empty()) << "no frame (glClear ... glFlush) in the trace";
    const std::size_t firstFrameLine = idleFrames().frames.front().front().line;
    for (const Call& call : between) {
        if (call.line > firstFrameLine) {
            ASSERT_TRUE(call.name.rfind("glX", 0) == 0)
                << "a GL call outside every frame: " << call.text << " (dump line " << call.line
                << ")" << trace::madeAt(call) << "\n"
                << trace::keepDump(idleRun());
        }
    }
}

// The attributes of the frame-buffer configuration request, by name, up to the terminating 0.
std::map<std::string, std::string> requestedAttributes(const Call& choose)
{
    std::map<std::string, std::string> attributes;
    const std::vector<std::string> list = trace::arrayElements(choose.arguments.at(2));
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        attributes[list[i]] = list[i + 1];
    }
    return attributes;
}

// A printed attribute value as a number; False and True count as 0 and 1, anything else
// unreadable as -1.
double attributeValue(const std::string& value)
{
    if (value == "False" || value == "True") {
        return value == "True" ? 1.0 : 0.0;
    }
    return trace::parseNumber(value).value_or(-1.0);
}

TEST_F(IdleTrace, WindowAsksForRgbaColourAndNoOtherBuffer)
{
    const Call* choose = findCall(idleRun().calls, "glXChooseFBConfig");
    ASSERT_NE(choose, nullptr) << "no glXChooseFBConfig call in the trace";
    ASSERT_GE(choose->arguments.size(), 3u) << choose->text;
    const auto attributes = requestedAttributes(*choose);

    // Single-buffered, and no depth, stencil, accumulation or alpha buffer: each of these is
    // either left out of the request or asked for as zero.
    for (const char* unwanted :
         {"GLX_DOUBLEBUFFER", "GLX_STEREO", "GLX_DEPTH_SIZE", "GLX_STENCIL_SIZE", "GLX_ALPHA_SIZE",
          "GLX_ACCUM_RED_SIZE", "GLX_ACCUM_GREEN_SIZE", "GLX_ACCUM_BLUE_SIZE",
          "GLX_ACCUM_ALPHA_SIZE", "GLX_SAMPLE_BUFFERS"}) {
        const auto found = attributes.find(unwanted);
        EXPECT_TRUE(found == attributes.end() || attributeValue(found->second) == 0.0)
            << unwanted << " is asked for as " << found->second << " in " << choose->arguments[2]
            << " by glXChooseFBConfig" << trace::madeAt(*choose);
    }
    // RGBA colour: red, green and blue are asked for, and no colour index.
    for (const char* colour : {"GLX_RED_SIZE", "GLX_GREEN_SIZE", "GLX_BLUE_SIZE"}) {
        const auto found = attributes.find(colour);
        EXPECT_TRUE(found != attributes.end() && attributeValue(found->second) >= 1.0)
            << colour << " is not asked for in " << choose->arguments[2];
    }
    const auto renderType = attributes.find("GLX_RENDER_TYPE");
    EXPECT_TRUE(renderType == attributes.end() || renderType->second == "GLX_RGBA_BIT")
        << choose->arguments[2];
}

TEST_F(IdleTrace, ContextIsRgba)
{
    const Call* create = findCall(idleRun().calls, "glXCreateNewContext");
    ASSERT_NE(create, nullptr) << "no glXCreateNewContext call in the trace";
    ASSERT_GE(create->arguments.size(), 3u) << create->text;
    EXPECT_EQ(create->arguments[2], "GLX_RGBA_TYPE") << create->text;
}

// The visual ID in a printed XVisualInfo: "&{visual = 0x..., visualid = 949, ...}".
std::optional<VisualID> printedVisualId(const std::string& visualInfo)
{
    const std::size_t open = visualInfo.find('{');
    if (open == std::string::npos) {
        return std::nullopt;
    }
    for (const std::string& field : trace::arrayElements(visualInfo.substr(open))) {
        const std::string key = "visualid = ";
        if (field.rfind(key, 0) == 0) {
            if (const auto number = trace::parseNumber(field.substr(key.size()))) {
                return static_cast<VisualID>(*number);
            }
        }
    }
    return std::nullopt;
}

TEST_F(IdleTrace, ChosenVisualIsSingleBufferedRgbaWithNoDepthStencilOrAccumulationBuffer)
{
    const Call* visual = findCall(idleRun().calls, "glXGetVisualFromFBConfig");
    ASSERT_NE(visual, nullptr) << "no glXGetVisualFromFBConfig call in the trace";
    const auto id = printedVisualId(visual->result);
    ASSERT_TRUE(id) << "no visual ID in " << visual->text;

    // Ask the same X server what that visual offers.
    harness::XConnection& x = trace::testConnection();
    XVisualInfo wanted{};
    wanted.visualid = *id;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(x.display(), VisualIDMask, &wanted, &count);
    ASSERT_NE(info, nullptr) << "the X server has no visual " << *id;
    const auto attribute = [&](int name) {
        int value = -1;
        glXGetConfig(x.display(), info, name, &value);
        return value;
    };
    EXPECT_EQ(attribute(GLX_RGBA), True) << "visual " << *id;
    EXPECT_EQ(attribute(GLX_DOUBLEBUFFER), False) << "visual " << *id;
    for (const int buffer : {GLX_DEPTH_SIZE, GLX_STENCIL_SIZE, GLX_ACCUM_RED_SIZE,
                             GLX_ACCUM_GREEN_SIZE, GLX_ACCUM_BLUE_SIZE, GLX_ACCUM_ALPHA_SIZE}) {
        EXPECT_EQ(attribute(buffer), 0) << "visual " << *id << ", GLX attribute " << buffer;
    }
    XFree(info);
}

} // namespace
