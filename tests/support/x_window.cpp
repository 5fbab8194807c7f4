// Xlib and XTest calls behind XConnection.
#include "x_window.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x_server.h"

namespace harness {

namespace {

// Reads windows and sends them input over a connection to the test's X server, and waits by
// polling: pollUntil retries a condition every 10 ms, and waitForWindow, waitForFrame and resize
// are built on it. A frame is read by grab, which takes its size from geometry first. X errors
// arrive later than the calls that cause them, so recordXError keeps the latest code in a variable
// shared by the whole process, and takeLastError waits for the server, then returns and clears it.
constexpr std::chrono::milliseconds pollInterval{10};

// The code of the last X error, kept by the handler below for takeLastError().
int lastXError = 0;

// Xlib's default handler would end the process; recording the code instead lets a call on a
// vanished window simply fail. A later error overwrites an earlier one.
int recordXError(Display* /*display*/, XErrorEvent* error)
{
    lastXError = error->error_code;
    return 0;
}

// Tests the condition before the clock, so even a zero timeout tries once and the last sleep is
// followed by one more try. With quick checks and a timeout of 25 ms, the tries fall near 0, 10,
// 20 and 30 ms, so a wait can overrun slightly.
template <typename Condition> bool pollUntil(std::chrono::milliseconds timeout, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace

XConnection::XConnection()
{
    const std::string& name = XServer::shared().displayName();
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the test X server " + name);
    }
    XSetErrorHandler(recordXError);
}

XConnection::~XConnection()
{
    XCloseDisplay(display_);
}

void XConnection::paintRectangle(Window window, int x, int y, int width, int height,
                                 std::uint32_t colour)
{
    GC gc = XCreateGC(display_, window, 0, nullptr);
    XSetForeground(display_, gc, colour);
    XFillRectangle(display_, window, gc, x, y, static_cast<unsigned int>(width),
                   static_cast<unsigned int>(height));
    XFreeGC(display_, gc);
    XSync(display_, False);
    takeLastError();
}

int XConnection::takeLastError()
{
    // The round trip makes the errors of earlier requests reach the handler before the code is
    // read; False keeps the queued events.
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
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    // Only the root's direct children are searched, which suffices while no window manager puts
    // windows inside frames of its own. They are listed bottommost first, so of two windows with
    // the same title the lower one is found.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (this->title(children[i]) == title) {
                found = children[i];
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    takeLastError(); // a window may vanish while it is being looked at
    return found;
}

std::optional<Window> XConnection::waitForWindow(const std::string& title,
                                                 std::chrono::milliseconds timeout)
{
    std::optional<Window> found;
    pollUntil(timeout, [&] {
        found = findWindow(title);
        return found.has_value();
    });
    return found;
}

WindowGeometry XConnection::geometry(Window window)
{
    XWindowAttributes attributes{};
    WindowGeometry result;
    if (XGetWindowAttributes(display_, window, &attributes) != 0) {
        Window child = 0;
        // The x and y in the attributes are relative to the parent, so the window's origin is
        // translated to root coordinates instead.
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x,
                              &result.y, &child);
        result.width = attributes.width;
        result.height = attributes.height;
    }
    takeLastError();
    return result;
}

std::optional<Frame> XConnection::grab(Window window)
{
    const WindowGeometry size = geometry(window);
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    // Fails with an X error if the window is unmapped, partly off the screen, or has shrunk since
    // its size was read; the caller then gets nullopt.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(size.width),
                              static_cast<unsigned int>(size.height), AllPlanes, ZPixmap);
    takeLastError();
    if (image == nullptr) {
        return std::nullopt;
    }
    Frame frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    // Rows are stored from the top without padding: in a frame 300 wide, pixel (5, 2) goes to
    // index 2 * 300 + 5 = 605.
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The fourth byte of each pixel carries GL's alpha; only red, green and blue count.
            frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(size.width) +
                         static_cast<size_t>(x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return frame;
}

std::optional<Frame> XConnection::waitForFrame(Window window,
                                               const std::function<bool(const Frame&)>& wanted,
                                               std::chrono::milliseconds timeout, Frame* lastSeen)
{
    std::optional<Frame> match;
    pollUntil(timeout, [&] {
        std::optional<Frame> frame = grab(window);
        // An unreadable window counts as not ready yet: polling goes on, and lastSeen keeps the
        // frame before.
        if (!frame) {
            return false;
        }
        // Stored before the condition is asked, so after a timeout the caller still has the last
        // frame that was turned down.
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

std::optional<Frame> XConnection::waitForDrawnFrame(Window window,
                                                    std::chrono::milliseconds timeout)
{
    return waitForFrame(
        window, [](const Frame& frame) { return frame.whiteCount() > 0; }, timeout);
}

void XConnection::pressKey(Window window, KeySym key, bool withShift)
{
    pressChord(window, key, withShift ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
}

bool XConnection::pressChord(Window window, KeySym key, const std::vector<KeySym>& modifiers)
{
    // All codes are looked up before any event is sent, so a missing key cannot leave a modifier
    // held down.
    std::vector<KeyCode> held;
    for (const KeySym modifier : modifiers) {
        held.push_back(XKeysymToKeycode(display_, modifier));
    }
    const KeyCode code = XKeysymToKeycode(display_, key);
    // Keycode 0: the keyboard has no key for the symbol.
    if (code == 0 || std::find(held.begin(), held.end(), 0) != held.end()) {
        return false;
    }
    // With no window manager nothing gives the window the focus, and XTest's events go to the
    // focused window.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    // Modifiers go down in the order given and come up in reverse around the key: Control and
    // Shift with q give Control down, Shift down, q down, q up, Shift up, Control up.
    for (const KeyCode each : held) {
        XTestFakeKeyEvent(display_, each, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto each = held.rbegin(); each != held.rend(); ++each) {
        XTestFakeKeyEvent(display_, *each, False, CurrentTime);
    }
    XSync(display_, False);
    takeLastError();
    return true;
}

bool XConnection::holdKey(Window window, KeySym key, std::chrono::milliseconds held)
{
    const KeyCode code = XKeysymToKeycode(display_, key);
    if (code == 0) {
        return false;
    }
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    // Sends the press before the sleep; left in Xlib's buffer, it could reach the server together
    // with the release, and the key would hardly be held.
    XSync(display_, False);
    std::this_thread::sleep_for(held);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    takeLastError();
    return true;
}

void XConnection::sendClose(Window window)
{
    XEvent event{};
    // The message a window manager sends when the user closes a window: it asks the program to
    // close and does not itself destroy the window.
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
    // Success means that the server reports the new size, not that the program has redrawn for it.
    return pollUntil(timeout, [&] {
        const WindowGeometry now = geometry(window);
        return now.width == width && now.height == height;
    });
}

} // namespace harness
