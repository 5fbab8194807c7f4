// The test binary's private X server: a bare, headless Xvfb, or Xwayland under a headless
// weston or a headless mutter, chosen with TAVRILON_DISPLAY_SERVER.
#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace harness {

class MutterServer;
class WestonServer;

// Where the tests meet the program: TAVRILON_DISPLAY_SERVER=xvfb (the default), weston or
// mutter.
enum class DisplayServer {
    xvfb,   // an X server with no window manager: the window is where the program puts it
    weston, // a Wayland desktop, as an X program meets it: through Xwayland, framed, placed
            // and given the focus by the compositor's window manager
    mutter, // the same on GNOME's desktop, whose compositor and window manager mutter is
};

// The one place that reads the choice. Unset or empty means Xvfb; an unknown name throws, so
// that a misspelt choice cannot quietly test under Xvfb again.
DisplayServer chosenDisplayServer();

// Starts the chosen server on a free display number on first use and stops it when the test
// binary ends, however it ends: normally (the destructor), or killed or crashed (Xvfb and weston
// are started with a parent-death signal, mutter's session by a keeper that outlives the test
// binary to end it). DISPLAY then names it, for the program under test, and under mutter
// XAUTHORITY the key that its Xwayland asks for.
class XServer {
public:
    // The one server of this process, started on first call.
    static XServer& shared();

    // The display name to connect to, e.g. ":3".
    const std::string& displayName() const { return displayName_; }

    DisplayServer kind() const { return kind_; }

    // Whether a window manager runs there: it puts each top-level window in a frame of its own,
    // places it, and decides which window has the input focus. How weston's and mutter's differ:
    bool hasWindowManager() const { return kind_ != DisplayServer::xvfb; }

    // Whether the window manager may move a window after it has shown it: weston first shows a
    // new window where the program asked, then moves it to where its shell places it. mutter
    // places a window before it maps it, and a bare server never moves one.
    bool movesWindowsAfterShowingThem() const { return kind_ == DisplayServer::weston; }

    // Whether real key events reach a window through the pointer over it rather than through a
    // request for the focus: under weston, whose window manager sets the focus back to None
    // after a client has set it. On a bare server nothing undoes the request; mutter's window
    // manager honours it, and moves the focus on a click only, never with the pointer.
    bool keysFollowThePointer() const { return kind_ == DisplayServer::weston; }

    // The server as a failure message names it, e.g. "Xvfb :3" or
    // "Xwayland :2 under weston (headless)".
    std::string description() const;

    // Empty while the server works; otherwise what has gone wrong (Xwayland or its compositor
    // has exited).
    std::string failure();

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

private:
    XServer();
    void startXvfb();

    DisplayServer kind_ = DisplayServer::xvfb;
    pid_t xvfbPid_ = -1;
    std::unique_ptr<WestonServer> weston_;
    std::unique_ptr<MutterServer> mutter_;
    std::string displayName_;
};

} // namespace harness
