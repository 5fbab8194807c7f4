// The command line and the standard streams: the program takes the toolkit's options and none
// of its own, and prints nothing; only the toolkit speaks, when it has no display.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <X11/Xlib.h>
#include <unistd.h>

#include "demo_session.h"
#include "x_server.h"
#include "x_window.h"

namespace {

using window_tests::DemoSession;

TEST(CommandLine, IgnoresAnUnknownArgumentWithoutAMessage)
{
    harness::ChildOptions options;
    options.arguments = {"-geometry", "+0+0", "--no-such-option", "stray-word"};
    DemoSession session(options);
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    session.quitQuietly();
}

// The program asks for 600 x 600 after the toolkit has read the command line, so a size given
// there loses; it asks for no position, so the position given there is kept: the window's own
// top-left corner on a bare server, its frame's under a window manager that frames it.
TEST(CommandLine, KeepsThePositionGivenWithGeometryButNotTheSize)
{
    harness::ChildOptions options;
    options.arguments = {"-geometry", "300x200+40+30"};
    DemoSession session(options);
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::WindowGeometry frame = session.x.frameGeometry(session.window);
    EXPECT_EQ(frame.x, 40);
    EXPECT_EQ(frame.y, 30);
    const harness::WindowGeometry geometry = session.x.geometry(session.window);
    EXPECT_EQ(geometry.width, 600);
    EXPECT_EQ(geometry.height, 600);
    session.quitQuietly();
}

// A window manager that frames windows without setting _NET_FRAME_EXTENTS, as older ones do: the
// frame is then the window's ancestor below the root, and its corner is what -geometry names (the
// watch starts each new program there). Played on the bare server with two windows of the
// test's own, a frame and a window put in it as such a manager puts a program's.
TEST(GeometryOption, FrameWithoutExtentsIsTheWindowsAncestorBelowTheRoot)
{
    if (harness::XServer::shared().hasWindowManager()) {
        GTEST_SKIP() << "a window manager runs here, and would frame the test's frame too";
    }
    harness::XConnection x;
    Display* display = x.display();
    const Window frame =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 80, 620, 640, 0, 0, 0);
    const Window window = XCreateSimpleWindow(display, frame, 10, 30, 600, 600, 0, 0, 0);
    XMapWindow(display, window);
    XMapWindow(display, frame);
    XSync(display, False);
    const harness::WindowGeometry placed = x.frameGeometry(window);
    EXPECT_EQ(placed.x, 100);
    EXPECT_EQ(placed.y, 80);
    EXPECT_EQ(placed.width, 620);
    EXPECT_EQ(placed.height, 640);
    const harness::WindowGeometry inside = x.geometry(window);
    EXPECT_EQ(inside.x, 110);
    EXPECT_EQ(inside.y, 110);
    XDestroyWindow(display, frame);
    XSync(display, False);
}

// A display number that no X server here listens on.
std::string unusedDisplay()
{
    int number = 4711;
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) {
        ++number;
    }
    return ":" + std::to_string(number);
}

// Without a display the toolkit gives up: it prints its own message, naming the program and
// the display it tried, and ends the process with a non-zero status. The program adds nothing.
struct NoDisplayCase {
    const char* name;
    bool byOption; // named with -display, or an empty DISPLAY
};

const NoDisplayCase noDisplayCases[] = {{"EmptyDisplayVariable", false},
                                        {"DisplayOptionNamingNoServer", true}};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const NoDisplayCase& param, std::ostream* out)
{
    *out << param.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, EndsWithTheToolkitsMessageAloneAndANonZeroStatus)
{
    const std::string display = GetParam().byOption ? unusedDisplay() : "";
    harness::ChildOptions options;
    options.display = "";
    options.arguments.clear();
    if (GetParam().byOption) {
        options.arguments = {"-display", display};
    }
    harness::ChildProcess demo(options);
    const auto result = demo.waitForExit(harness::defaultTimeout);
    ASSERT_TRUE(result) << "still running without a display";
    EXPECT_TRUE(result->exited && result->status != 0) << harness::describe(*result);
    EXPECT_EQ(demo.standardOutput(), "");
    EXPECT_EQ(demo.standardError(), std::string("freeglut (") + harness::demoBinary() +
                                        "): failed to open display '" + display + "'\n");
}

INSTANTIATE_TEST_SUITE_P(CommandLine, NoDisplay, ::testing::ValuesIn(noDisplayCases),
                         window_tests::CaseName());

// A variable that the run's plan sets reaches the program over the test's own: here a DISPLAY
// that names no server, which the toolkit tries, and gives up on before any window.
TEST(RunPlan, SetsTheProgramsEnvironment)
{
    const std::string display = unusedDisplay();
    harness::RunPlan plan;
    plan.environment = {{"DISPLAY", display}};
    harness::XConnection x;
    harness::ObservedRun run(x, plan);
    EXPECT_FALSE(run.waitForWindow());
    const harness::Observation seen = run.end();
    EXPECT_TRUE(seen.endedBeforeQ);
    ASSERT_TRUE(seen.exit);
    EXPECT_TRUE(seen.exit->exited && seen.exit->status != 0) << harness::describe(*seen.exit);
    EXPECT_EQ(seen.standardError, std::string("freeglut (") + harness::demoBinary() +
                                      "): failed to open display '" + display + "'\n");
}

// A run that draws, pans and is closed by the window manager: not one byte on either stream.
TEST(Output, ANormalRunPrintsNothingOnEitherStream)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Image atRest = session.grab();
    ASSERT_NO_FATAL_FAILURE(session.press(window_tests::right));
    ASSERT_TRUE(session.waitForChange(atRest)) << "Right changed nothing";
    session.x.sendClose(session.window);
    const auto result = session.ended();
    ASSERT_TRUE(result) << "still running after the close message";
    EXPECT_TRUE(result->exited && result->status == 0) << harness::describe(*result);
    EXPECT_EQ(session.demo.standardOutput(), "");
    EXPECT_EQ(session.demo.standardError(), "");
}

} // namespace
