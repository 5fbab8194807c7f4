// The program running in the test's X server with its window found: what every window test
// starts from, and the keys the tests press.
#pragma once

#include <optional>
#include <string>
#include <vector>

// GoogleTest before Xlib: Xlib's macros None and Bool would break GoogleTest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "child_process.h"
#include "expected_picture.h"
#include "observer.h"
#include "probe.h"
#include "x_server.h"
#include "x_window.h"

namespace window_tests {

// A key as the tests press it: a name for the reports, its symbol and the modifiers held.
struct Key {
    std::string name; // e.g. "Shift+q"
    KeySym symbol;
    std::vector<KeySym> modifiers;
};

// The four arrows, as the panning tests press them.
const Key right{"Right", XK_Right, {}};
const Key left{"Left", XK_Left, {}};
const Key up{"Up", XK_Up, {}};
const Key down{"Down", XK_Down, {}};
// The quit key.
const Key q{"q", XK_q, {}};

// Names the cases of a parameterised test after their parameter: its name member, or the
// string itself, made into an identifier ("dotted line, width 1" gives DottedLineWidth1).
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return gallery::identifier(param.param.name);
    }
    std::string operator()(const ::testing::TestParamInfo<std::string>& param) const
    {
        return gallery::identifier(param.param);
    }
};

// One run of the program (harness::ObservedRun), checked step by step. The server's name comes
// first, so that the test's X server is up and DISPLAY names it before the program starts, and
// every failure during the run says which server it happened on.
class DemoSession {
public:
    // The program under test, or another one, started with the options' arguments, display and
    // environment. Every wait of the session's connection ends at once when the program has
    // ended: a window or a frame that a dead program was to show never comes.
    explicit DemoSession(const harness::ChildOptions& options = {});
    DemoSession(const std::string& program, const harness::ChildOptions& options);
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Finds the window; use with ASSERT_NO_FATAL_FAILURE.
    void findWindow();

    // Finds the window and waits for a frame with anything drawn in it (giving up on a window
    // that stays black for harness::blankWindowPatience); use with ASSERT_NO_FATAL_FAILURE. For
    // the tests whose subject is not the picture.
    void waitUntilDrawn();

    // Finds the window and waits until it shows the picture for the view, exactly as the
    // scene's geometry predicts it; use with ASSERT_NO_FATAL_FAILURE.
    void waitForPicture(const expected::View& view = {});

    // Presses and releases the key as real input; fails the test if the keyboard lacks it.
    void press(const Key& key);

    // Success once the window shows the picture for the view (waiting for it to appear).
    ::testing::AssertionResult showsPicture(const expected::View& view, const std::string& label);

    // Waits for a frame that differs from the given one, and returns it: the first picture
    // drawn after a key that changes it. nullopt if none comes.
    std::optional<harness::Image> waitForChange(const harness::Image& from);

    // The window's pixels now; fails the test if it cannot be read.
    harness::Image grab();

    // How the program ended, once it has (waiting for the end that the test asked for with a
    // key or a close); nullopt if it is still running, and then ended from outside.
    std::optional<harness::ExitResult> ended();
    // Ends the run with q and expects status 0 and nothing on either stream.
    void quitQuietly();

    ::testing::ScopedTrace server{__FILE__, __LINE__,
                                  "display server: " + harness::XServer::shared().description()};
    harness::XConnection x;
    harness::ObservedRun run;
    harness::ChildProcess& demo = run.program();
    Window window = 0;
};

} // namespace window_tests
