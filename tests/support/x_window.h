// Talking to the demo's window over Xlib: finding it, reading its pixels, sending it real key
// events through XTest, closing and resizing it as a window manager would.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "frame.h"

namespace harness {

// The demo's window title, exactly.
constexpr const char* demoTitle = "OpenGL Tavrilon";

// How long the harness waits for a window, a frame or an exit before it gives up. Generous,
// since a test fails at once when the condition comes true and only a broken program waits it
// out; a loaded CI machine may be slow to start the first process.
constexpr std::chrono::milliseconds defaultTimeout{10000};

struct WindowGeometry {
    int x = 0; // position of the top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// One Xlib connection to the test binary's private X server (started on first use). X errors
// are recorded, not fatal: after q the program's window vanishes while a key release may
// still be on its way to it.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }

    // The top-level window with exactly this title, if there is one now.
    std::optional<Window> findWindow(const std::string& title = demoTitle);
    // Polls for it until the timeout; nullopt if it never appears.
    std::optional<Window> waitForWindow(const std::string& title = demoTitle,
                                        std::chrono::milliseconds timeout = defaultTimeout);

    std::string title(Window window);
    WindowGeometry geometry(Window window);

    // The window's current pixels; nullopt if the window cannot be read (gone, unmapped).
    std::optional<Frame> grab(Window window);

    // Polls the window until a frame satisfies the condition; the last frame seen is stored in
    // *lastSeen when given, so that a failing test can show it.
    std::optional<Frame> waitForFrame(Window window,
                                      const std::function<bool(const Frame&)>& wanted,
                                      std::chrono::milliseconds timeout = defaultTimeout,
                                      Frame* lastSeen = nullptr);
    // Waits for a frame that has anything drawn in it.
    std::optional<Frame> waitForDrawnFrame(Window window,
                                           std::chrono::milliseconds timeout = defaultTimeout);

    // Presses and releases one key as real input: the window is given the focus first (there is
    // no window manager to do it), then XTest types the key, with Shift held when asked.
    void pressKey(Window window, KeySym key, bool withShift = false);
    // The same with any modifiers held while the key goes down and up (e.g. {XK_Control_L}).
    // False, and nothing sent, if the server's keyboard has no key for one of the symbols.
    bool pressChord(Window window, KeySym key, const std::vector<KeySym>& modifiers = {});

    // Holds one key down as real input for the given time, then lets it go: while it is held,
    // the X server repeats it as a keyboard held down does. False, and nothing sent, if the
    // server's keyboard has no key for the symbol.
    bool holdKey(Window window, KeySym key, std::chrono::milliseconds held);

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

    // The code of the last X error since the previous call, or 0 (Success).
    int takeLastError();

private:
    Display* display_ = nullptr;
};

} // namespace harness
