// Xlib and XTest calls behind XConnection.
#include "x_window.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "problems.h"
#include "waits.h"
#include "x_server.h"

namespace harness {

namespace {

constexpr std::chrono::milliseconds pollInterval{10};

// The code of the last X error, kept by the handler below for takeLastError().
int lastXError = 0;

int recordXError(Display* /*display*/, XErrorEvent* error)
{
    lastXError = error->error_code;
    return 0;
}

// Polls until the condition comes true (true) or the timeout passes (false); the wait is named
// by what it waits for while it lasts, and recorded when it runs out (harness/processes/waits.h).
template <typename Condition>
bool pollUntil(const std::string& what, std::chrono::milliseconds timeout,
               const Condition& condition)
{
    const Wait wait(what, timeout);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            wait.ranOut();
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

// Xlib calls this when the connection breaks, and ends the process if it returns. Under a
// compositor that means Xwayland has gone: say why, from the compositor's log or messages,
// before the test binary ends.
int reportLostServer(Display* /*display*/)
{
    XServer& server = XServer::shared();
    // The connection may break before the compositor has noticed that Xwayland has gone.
    if (server.kind() != DisplayServer::xvfb) {
        pollUntil("the compositor to say why Xwayland has gone", lostServerLimit,
                  [&] { return !server.failure().empty(); });
    }
    std::fprintf(stderr, "the connection to the test X server, %s, broke. %s\n",
                 server.description().c_str(), server.failure().c_str());
    std::exit(EXIT_FAILURE);
}

// The same for a display named, not the test server's: its server has gone, and every window
// on it.
int reportLostDisplay(Display* display)
{
    std::fprintf(stderr, "the connection to the display %s broke\n", DisplayString(display));
    std::exit(EXIT_FAILURE);
}

// How long a window must stay where it was first seen for the window manager to have left it
// there: weston's shell moves a new window some tens of milliseconds after it appears. A
// settling time, not a limit: not on the time scale.
constexpr std::chrono::milliseconds placementSettle{1000};

// How many times the pointer is moved towards a window before the harness gives up: the server
// may scale a relative motion (pointer acceleration), so one move need not land it.
constexpr int pointerMoveAttempts = 8;

// How many times keys are typed at a window where they follow the pointer before the harness
// gives up: the window moves once, when the window manager places it, so a second try lands.
constexpr int keyAttempts = 3;

// Whether the root position (x, y) lies inside the window's rectangle.
bool inside(const WindowGeometry& window, int x, int y)
{
    return x >= window.x && x < window.x + window.width && y >= window.y &&
           y < window.y + window.height;
}

} // namespace

XConnection::XConnection()
{
    XServer& server = XServer::shared();
    server_ = &server;
    display_ = XOpenDisplay(server.displayName().c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the test X server, " + server.description() +
                                 ". " + server.failure());
    }
    XSetErrorHandler(recordXError);
    XSetIOErrorHandler(reportLostServer);
}

XConnection::XConnection(const std::string& displayName)
    : display_(XOpenDisplay(displayName.c_str()))
{
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the display \"" + displayName + "\"");
    }
    XSetErrorHandler(recordXError);
    XSetIOErrorHandler(reportLostDisplay);
}

template <typename Condition>
bool XConnection::pollWhileRunning(const std::string& what, std::chrono::milliseconds timeout,
                                   const Condition& condition)
{
    return pollUntil(what, timeout, [&] { return watchedProgramEnded() || condition(); }) &&
           !watchedProgramEnded();
}

XConnection::~XConnection()
{
    XCloseDisplay(display_);
    // A server that failed while the connection was open is a problem, even if every check
    // passed.
    const std::string failure = server_ != nullptr ? server_->failure() : std::string();
    if (server_ != nullptr && !failure.empty()) {
        reportProblem(server_->description() + " failed: " + failure);
    }
}

void XConnection::paintRectangle(Window window, int x, int y, int width, int height,
                                 std::uint32_t colour)
{
    GC gc = XCreateGC(display_, window, 0, nullptr);
    XSetForeground(display_, gc, colour);
    // Over the window's subwindows too, where its toolkit draws into one (Wine does).
    XSetSubwindowMode(display_, gc, IncludeInferiors);
    XFillRectangle(display_, window, gc, x, y, static_cast<unsigned int>(width),
                   static_cast<unsigned int>(height));
    XFreeGC(display_, gc);
    XSync(display_, False);
    takeLastError();
}

int XConnection::takeLastError()
{
    XSync(display_, False);
    const int error = lastXError;
    lastXError = 0;
    return error;
}

std::string XConnection::title(Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::optional<Window> XConnection::findWindow(const std::string& title)
{
    std::vector<Window> found;
    // A window manager puts each top-level window in a frame of its own, a child of the root:
    // the program's window is then a child of a child.
    findChildren(DefaultRootWindow(display_), title, 2, 1, found);
    return found.empty() ? std::nullopt : std::optional<Window>(found.front());
}

std::vector<Window> XConnection::findWindows(const std::string& title)
{
    std::vector<Window> found;
    findChildren(DefaultRootWindow(display_), title, 2, SIZE_MAX, found);
    return found;
}

bool XConnection::hasWindowManager()
{
    if (server_ != nullptr) {
        return server_->hasWindowManager();
    }
    return hasProperty(DefaultRootWindow(display_),
                       XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
}

bool XConnection::hasProperty(Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display_, window, property, 0, 1, False, type, &actualType,
                                        &format, &count, &remaining, &data) == Success &&
                     actualType == type;
    if (data != nullptr) {
        XFree(data);
    }
    takeLastError();
    return has;
}

bool XConnection::isProgramWindow(Window window, const std::string& title)
{
    if (this->title(window) != title) {
        return false;
    }
    if (!hasWindowManager()) {
        return true;
    }
    // A frame may carry the title too: mutter 44 and later draw each frame in a client of their
    // own, which names the frame after its window. The window manager marks the windows it
    // manages, and only those, with WM_STATE (ICCCM 4.1.3.1).
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    return hasProperty(window, wmState, wmState);
}

void XConnection::findChildren(Window parent, const std::string& title, int depth,
                               std::size_t wanted, std::vector<Window>& found)
{
    Window root = 0;
    Window itsParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent, &root, &itsParent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found.size() < wanted; ++i) {
            if (isProgramWindow(children[i], title)) {
                found.push_back(children[i]);
            }
        }
        for (unsigned int i = 0; i < count && found.size() < wanted && depth > 1; ++i) {
            findChildren(children[i], title, depth - 1, wanted, found);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    takeLastError(); // a window may vanish while it is being looked at
}

std::optional<Window> XConnection::waitForWindow(const std::string& title,
                                                 std::chrono::milliseconds timeout)
{
    std::optional<Window> found;
    const bool shown =
        pollWhileRunning("a window titled \"" + title + "\" to be shown", timeout, [&] {
            found = findWindow(title);
            return found && viewable(*found);
        });
    if (!shown) {
        return std::nullopt;
    }
    if (server_ != nullptr && server_->movesWindowsAfterShowingThem()) {
        waitUntilPlaced(*found, timeout);
    }
    return found;
}

bool XConnection::waitUntilPlaced(Window window, std::chrono::milliseconds timeout)
{
    std::optional<WindowGeometry> first; // where the window was when first seen on screen
    auto firstSeen = std::chrono::steady_clock::now();
    return pollWhileRunning("the window manager to place the window", timeout, [&] {
        if (!viewable(window)) {
            return false;
        }
        const WindowGeometry now = geometry(window);
        if (!first) {
            first = now;
            firstSeen = std::chrono::steady_clock::now();
            return false;
        }
        return now.x != first->x || now.y != first->y ||
               std::chrono::steady_clock::now() - firstSeen >= placementSettle;
    });
}

bool XConnection::viewable(Window window)
{
    XWindowAttributes attributes{};
    const bool shown = XGetWindowAttributes(display_, window, &attributes) != 0 &&
                       attributes.map_state == IsViewable;
    takeLastError();
    return shown;
}

WindowGeometry XConnection::geometry(Window window)
{
    XWindowAttributes attributes{};
    WindowGeometry result;
    if (XGetWindowAttributes(display_, window, &attributes) != 0) {
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x,
                              &result.y, &child);
        result.width = attributes.width;
        result.height = attributes.height;
    }
    takeLastError();
    return result;
}

WindowGeometry XConnection::frameGeometry(Window window)
{
    WindowGeometry frame = geometry(window);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Four CARDINALs: the frame's left, right, top and bottom borders around the window.
    constexpr long extentsCount = 4;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_FRAME_EXTENTS", False), 0,
                           extentsCount, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == extentsCount) {
        // Xlib hands 32-bit items over as longs.
        const auto* extents = reinterpret_cast<const long*>(data);
        const int left = static_cast<int>(extents[0]);
        const int right = static_cast<int>(extents[1]);
        const int top = static_cast<int>(extents[2]);
        const int bottom = static_cast<int>(extents[3]);
        frame = {frame.x - left, frame.y - top, frame.width + left + right,
                 frame.height + top + bottom};
    } else {
        // A manager that does not say how wide its frame is may still have put the window in
        // one: the frame is then the window's ancestor that is a child of the root.
        const Window root = DefaultRootWindow(display_);
        Window outermost = window;
        for (;;) {
            Window itsRoot = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int childCount = 0;
            if (XQueryTree(display_, outermost, &itsRoot, &parent, &children, &childCount) == 0) {
                break;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root || parent == 0) {
                break;
            }
            outermost = parent;
        }
        if (outermost != window) {
            frame = geometry(outermost);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    takeLastError();
    return frame;
}

std::optional<Image> XConnection::grab(Window window)
{
    const WindowGeometry size = geometry(window);
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(size.width),
                              static_cast<unsigned int>(size.height), AllPlanes, ZPixmap);
    takeLastError();
    if (image == nullptr) {
        return std::nullopt;
    }
    Image frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    // The 24-bit window's pixels come as 32 bits each, blue, green, red and a fourth byte that
    // carries GL's alpha: read that layout straight from the image's rows (the waits read a
    // frame every few milliseconds, and XGetPixel costs many times as much), any other through
    // XGetPixel. Only red, green and blue count.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xFF0000u && image->green_mask == 0xFF00u &&
                       image->blue_mask == 0xFFu;
    for (int y = 0; y < size.height; ++y) {
        const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < size.width; ++x) {
            std::uint32_t pixel = 0;
            if (plain) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(row) +
                                    4 * static_cast<std::ptrdiff_t>(x);
                pixel = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8U |
                        std::uint32_t{bytes[2]} << 16U;
            } else {
                pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
            frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(size.width) +
                         static_cast<size_t>(x)] = pixel;
        }
    }
    XDestroyImage(image);
    return frame;
}

std::optional<Image> XConnection::waitForFrame(Window window,
                                               const std::function<bool(const Image&)>& wanted,
                                               std::chrono::milliseconds timeout, Image* lastSeen,
                                               const std::string& wantedFrame)
{
    std::optional<Image> match;
    pollWhileRunning(wantedFrame, timeout, [&] {
        std::optional<Image> frame = grab(window);
        if (!frame) {
            return false;
        }
        if (lastSeen != nullptr) {
            *lastSeen = *frame;
        }
        if (wanted(*frame)) {
            match = std::move(frame);
            return true;
        }
        return false;
    });
    return match;
}

void XConnection::pressKey(Window window, KeySym key, bool withShift)
{
    pressChord(window, key, withShift ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
}

void XConnection::typeAt(Window window, const std::vector<KeyCode>& pressed,
                         const std::function<void()>& type)
{
    if (server_ == nullptr || !server_->keysFollowThePointer()) {
        // XTest's events go to the focused window. With no window manager nothing gives the
        // window the focus; mutter gives it to each new window, but takes it away only on a
        // click, which XTest's button cannot give (its events stay inside Xwayland, which
        // mutter does not see): the request, which mutter honours, makes sure of it.
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        type();
        XSync(display_, False);
        takeLastError();
        return;
    }
    // The window manager owns the focus: it undoes an XSetInputFocus (weston sets it back to
    // None), after which XTest's keys go nowhere. They go to the window under the pointer
    // instead, so the pointer is brought there. The window can move from under it before the
    // keys arrive: weston tells Xwayland where it has put a window only when the window next
    // draws, which for a window that drew once is its answer to a key. So the harness takes
    // the window's key presses too, and types again, aiming anew, when none reached it.
    XSelectInput(display_, window, KeyPressMask);
    for (int attempt = 0; attempt < keyAttempts; ++attempt) {
        // Presses that came before, auto-repeated ones of a held key among them.
        XEvent stale{};
        while (XCheckMaskEvent(display_, KeyPressMask, &stale) != 0) {
        }
        if (!movePointerInto(window)) {
            reportProblem("the pointer could not be moved over the window, so the keys go "
                          "nowhere, on " +
                          server_->description());
            return;
        }
        type();
        // The server delivers XTest's events while it handles the request that makes them: once
        // the round trip is over, every press that reached the window is in the queue.
        XSync(display_, False);
        std::size_t received = 0;
        for (XEvent event{}; XCheckTypedWindowEvent(display_, window, KeyPress, &event) != 0;) {
            if (std::find(pressed.begin(), pressed.end(), event.xkey.keycode) != pressed.end()) {
                ++received;
            }
        }
        // A window that has gone, with its program or on q, takes no keys: nothing more is asked
        // of it.
        if (received >= pressed.size() || takeLastError() != Success || !viewable(window)) {
            return;
        }
        if (received > 0) {
            reportProblem("the window moved from under the pointer while a chord was typed at it: "
                          "it received only " +
                          std::to_string(received) + " of its " + std::to_string(pressed.size()) +
                          " keys, on " + server_->description());
            return;
        }
    }
    reportProblem("no key typed at the window reached it in " + std::to_string(keyAttempts) +
                  " tries, each with the pointer moved over it, on " + server_->description());
}

bool XConnection::pressChord(Window window, KeySym key, const std::vector<KeySym>& modifiers)
{
    std::vector<KeyCode> held;
    for (const KeySym modifier : modifiers) {
        held.push_back(XKeysymToKeycode(display_, modifier));
    }
    const KeyCode code = XKeysymToKeycode(display_, key);
    // Keycode 0: the keyboard has no key for the symbol.
    if (code == 0 || std::find(held.begin(), held.end(), 0) != held.end()) {
        return false;
    }
    std::vector<KeyCode> pressed = held;
    pressed.push_back(code);
    typeAt(window, pressed, [&] {
        for (const KeyCode each : held) {
            XTestFakeKeyEvent(display_, each, True, CurrentTime);
        }
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        for (auto each = held.rbegin(); each != held.rend(); ++each) {
            XTestFakeKeyEvent(display_, *each, False, CurrentTime);
        }
    });
    return true;
}

bool XConnection::movePointerInto(Window window)
{
    const WindowGeometry target = geometry(window);
    bool moved = false;
    for (int attempt = 0; attempt < pointerMoveAttempts; ++attempt) {
        Window root = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int buttons = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX,
                      &windowY, &buttons);
        // The pointer always moves towards the window's centre, at least once: keys typed
        // there arrive, while keys typed with the pointer a few pixels inside the window's edge,
        // where it had stayed since the window appeared, went nowhere even after a one-pixel
        // move.
        if (moved && inside(target, x, y)) {
            return true;
        }
        // Relative motion, towards the window's centre (by one pixel if it is there already):
        // an absolute warp (XWarpPointer, or XTest's absolute motion) makes Xwayland crash.
        int dx = target.x + target.width / 2 - x;
        const int dy = target.y + target.height / 2 - y;
        if (dx == 0 && dy == 0) {
            dx = 1;
        }
        XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
        XSync(display_, False);
        moved = true;
    }
    return false;
}

bool XConnection::holdKey(Window window, KeySym key, const std::function<bool()>& letGo,
                          std::chrono::milliseconds timeout)
{
    const KeyCode code = XKeysymToKeycode(display_, key);
    if (code == 0) {
        return false;
    }
    typeAt(window, {code}, [&] { XTestFakeKeyEvent(display_, code, True, CurrentTime); });
    pollWhileRunning("the moment to let the held key go", timeout, letGo);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    takeLastError();
    return true;
}

void XConnection::sendClose(Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
    takeLastError();
}

bool XConnection::resize(Window window, int width, int height, std::chrono::milliseconds timeout)
{
    XResizeWindow(display_, window, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
    XSync(display_, False);
    takeLastError();
    return pollWhileRunning("the window to be " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels",
                            timeout, [&] {
                                const WindowGeometry now = geometry(window);
                                return now.width == width && now.height == height;
                            });
}

} // namespace harness
