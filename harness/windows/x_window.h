// Talking to the demo's window over Xlib: finding it, reading its pixels, sending it real key
// events through XTest, closing and resizing it as a window manager would.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "image.h"
#include "time_limits.h"
#include "watched_program.h"

namespace harness {

class ChildProcess;

// The demo's window title, exactly.
constexpr const char* demoTitle = "OpenGL Tavrilon";

struct WindowGeometry {
    int x = 0; // position of the top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

class XServer;

// One Xlib connection to the test binary's private X server (started on first use), or to a
// display named for a tool that follows the program's window there. X errors are recorded, not
// fatal: after q the program's window vanishes while a key release may still be on its way to it.
class XConnection {
public:
    XConnection();
    // To the display of that name (e.g. ":0", as DISPLAY or -display give it): the learner's,
    // not the test X server, which is never started for it. Throws if it cannot connect; a
    // connection that breaks later ends the process with a message.
    explicit XConnection(const std::string& displayName);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }

    // Makes every wait below end at once, unfulfilled, when this program has ended: a window or
    // a frame that a dead program was to show never comes. nullptr: no program is watched, and
    // the waits run to their timeouts. What the waits ask of it is
    // harness/processes/watched_program.h's.
    void watch(ChildProcess* program) { watched_ = program; }
    // Whether the watched program has ended (it is reaped then, and its end counts as seen).
    bool watchedProgramEnded() { return programEnded(watched_); }
    // What has become of the watched program, for the message of a wait that failed; empty when
    // no program is watched.
    std::string watchedProgramState() { return programState(watched_); }

    // A window black from now on, and whether one black since then has been looked at long
    // enough to be given up on (blankWindowPatience, blankWindowWork); never without a watched
    // program.
    BlankSince blankFromNow() const { return harness::blankFromNow(watched_); }
    bool blankLongEnough(const BlankSince& since) const
    {
        return harness::blankLongEnough(watched_, since);
    }
    // "the window stayed black for 1.2 s, in which the program used 1.0 s of processor time".
    std::string describeBlank(const BlankSince& since) const
    {
        return harness::describeBlank(watched_, since);
    }

    // The top-level window with exactly this title, if there is one now.
    std::optional<Window> findWindow(const std::string& title = demoTitle);
    // Every top-level window with exactly this title now, findWindow's first.
    std::vector<Window> findWindows(const std::string& title = demoTitle);
    // Polls for it until the timeout, and until it is shown on the screen; nullopt if it never
    // is. A toolkit may name and size a window before it settles its size and maps it (Wine
    // first makes it the size of its frame). Under a window manager that moves windows after
    // showing them, it also waits (up to the timeout again) until the manager has placed it.
    std::optional<Window> waitForWindow(const std::string& title = demoTitle,
                                        std::chrono::milliseconds timeout = defaultTimeout);

    // Waits until a window manager has put the window where it stays. weston's shell places a
    // new window as it shows it, but Xwayland, which first has it where the program asked, hears
    // where only when the window next draws: some milliseconds later for a program that draws
    // all the time, not before its next change for one that draws once. A window that has moved
    // from where it was first seen on screen, or has stayed there for a second, counts as
    // placed; the keys (typeAt) make sure of their window whenever they are sent. False if the
    // window is not on screen by the timeout.
    bool waitUntilPlaced(Window window, std::chrono::milliseconds timeout = defaultTimeout);
    // Whether the window is mapped, and so are all its ancestors.
    bool viewable(Window window);

    std::string title(Window window);
    WindowGeometry geometry(Window window);
    // Where the window's frame is on the screen, and its size: the frame that the window manager
    // put around the window, by the _NET_FRAME_EXTENTS it set on it (else the window's ancestor
    // below the root), or the window itself where none frames it. A position given with -geometry
    // is the frame's top-left corner (ICCCM: a window manager puts the frame where the window asked
    // to be).
    WindowGeometry frameGeometry(Window window);

    // The window's current pixels; nullopt if the window cannot be read (gone, unmapped).
    std::optional<Image> grab(Window window);

    // Polls the window until a frame satisfies the condition; the last frame seen is stored in
    // *lastSeen when given, so that a failing test can show it. wantedFrame names the frame for
    // a wait that runs out (harness/processes/waits.h).
    std::optional<Image> waitForFrame(Window window,
                                      const std::function<bool(const Image&)>& wanted,
                                      std::chrono::milliseconds timeout = defaultTimeout,
                                      Image* lastSeen = nullptr,
                                      const std::string& wantedFrame = "the frame the check wants");

    // Presses and releases one key as real input: XTest types the key, with Shift held when
    // asked, after the window has been given the focus (where a request for it holds) or the
    // pointer has been moved over it (where the window manager keeps the focus to itself; there
    // the press is seen to reach the window, and typed again where it did not).
    void pressKey(Window window, KeySym key, bool withShift = false);
    // The same with any modifiers held while the key goes down and up (e.g. {XK_Control_L}).
    // False, and nothing sent, if the server's keyboard has no key for one of the symbols.
    bool pressChord(Window window, KeySym key, const std::vector<KeySym>& modifiers = {});

    // Holds one key down as real input until letGo() says so (it is asked every few
    // milliseconds) or the timeout passes, then lets it go: while it is held, the X server
    // repeats it as a keyboard held down does. False, and nothing sent, if the server's keyboard
    // has no key for the symbol.
    bool holdKey(Window window, KeySym key, const std::function<bool()>& letGo,
                 std::chrono::milliseconds timeout = defaultTimeout);

    // What a window manager sends when the user closes the window: WM_PROTOCOLS with
    // WM_DELETE_WINDOW.
    void sendClose(Window window);

    // Resizes the window as a window manager would, and waits until the server reports the
    // new size.
    bool resize(Window window, int width, int height,
                std::chrono::milliseconds timeout = defaultTimeout);

    // Paints a rectangle of the window in one colour (0xRRGGBB) from outside the program, as
    // another client could; (x, y) is its top-left corner in window pixels. Nothing tells the
    // program: only its own next frame paints over it.
    void paintRectangle(Window window, int x, int y, int width, int height, std::uint32_t colour);

    // Moves the pointer over the window by relative motion (at least one motion, even if it is
    // there already); false if it does not get there.
    bool movePointerInto(Window window);

    // The code of the last X error since the previous call, or 0 (Success).
    int takeLastError();

private:
    // The windows with exactly this title among the children of parent, looked for down to
    // depth levels below it, added to found (each level's before those below it) until it
    // holds `wanted` of them.
    void findChildren(Window parent, const std::string& title, int depth, std::size_t wanted,
                      std::vector<Window>& found);
    // Whether the window is a program's window with this title: under a window manager, one
    // that it manages, not its frame.
    bool isProgramWindow(Window window, const std::string& title);
    // Whether a window manager runs on the display: the test server's kind says; on another
    // display, a manager that follows the EWMH names itself on the root window.
    bool hasWindowManager();
    // Whether the window has the property, of that type.
    bool hasProperty(Window window, Atom property, Atom type);
    // Sends the key events that `type` makes as real input to the window, `pressed` being the
    // keys that they press: after a request for the focus where one holds; where the window
    // manager keeps the focus to itself, with the pointer moved over the window, and again
    // until the window has received the presses (it may move from under the pointer).
    void typeAt(Window window, const std::vector<KeyCode>& pressed,
                const std::function<void()>& type);
    // Polls the condition until it holds (true), the timeout passes or the watched program
    // ends (false); the wait is named by what it waits for (harness/processes/waits.h).
    template <typename Condition>
    bool pollWhileRunning(const std::string& what, std::chrono::milliseconds timeout,
                          const Condition& condition);

    Display* display_ = nullptr;
    XServer* server_ = nullptr; // the test X server; none on a display named
    ChildProcess* watched_ = nullptr;
};

} // namespace harness
