// Xlib calls behind ShownWindow: the window tree searched by title, and walked up to the frame.
#include "shown_window.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xutil.h>

namespace watch {

namespace {

// The program's window title, exactly.
constexpr const char* programTitle = "OpenGL Tavrilon";

// How often the server is asked whether a window has gone.
constexpr std::chrono::milliseconds goneInterval{10};

// A window may vanish between two requests about it: the error that says so is expected, not
// fatal. Xlib's default handler would end the process.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// Xlib calls this when the connection breaks, and ends the process if it returns: the display
// has gone, and the window with it. What the watch started ends with it (each child is tied to
// it).
int lostDisplay(Display* /*display*/)
{
    std::cerr << "watch: the connection to the display broke; the watch ends" << std::endl;
    std::exit(EXIT_FAILURE);
}

std::string titleOf(Display* display, Window window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<Window> childrenOf(Display* display, Window parent)
{
    Window root = 0;
    Window itsParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, parent, &root, &itsParent, &children, &count) != 0) {
        found.assign(children, children + count);
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

// The windows titled as the program's among the root's children and their children: a window
// manager puts each top-level window in a frame of its own.
std::set<Window> titledWindows(Display* display)
{
    std::set<Window> titled;
    for (const Window topLevel : childrenOf(display, DefaultRootWindow(display))) {
        if (titleOf(display, topLevel) == programTitle) {
            titled.insert(topLevel);
        }
        for (const Window inFrame : childrenOf(display, topLevel)) {
            if (titleOf(display, inFrame) == programTitle) {
                titled.insert(inFrame);
            }
        }
    }
    return titled;
}

} // namespace

std::string Place::geometry() const
{
    return "+" + std::to_string(x) + "+" + std::to_string(y);
}

ShownWindow::ShownWindow(const std::string& displayName)
    : display_(XOpenDisplay(displayName.c_str()))
{
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the display \"" + displayName + "\"");
    }
    XSetErrorHandler(ignoreXError);
    XSetIOErrorHandler(lostDisplay);
}

ShownWindow::~ShownWindow()
{
    XCloseDisplay(display_);
}

void ShownWindow::expectNewWindow()
{
    others_ = titledWindows(display_);
    window_.reset();
}

bool ShownWindow::find()
{
    if (!window_) {
        for (const Window titled : titledWindows(display_)) {
            if (others_.count(titled) == 0) {
                window_ = titled;
                break;
            }
        }
    }
    return window_.has_value();
}

std::optional<Place> ShownWindow::place()
{
    if (!window_ || !exists(*window_)) {
        return std::nullopt;
    }
    // Up to the child of the root: the window manager's frame, or the window itself.
    Window outermost = *window_;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, outermost, &root, &parent, &children, &count) == 0) {
            return std::nullopt;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            break;
        }
        outermost = parent;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, outermost, &attributes) == 0) {
        return std::nullopt;
    }
    return Place{attributes.x, attributes.y};
}

void ShownWindow::waitUntilGone(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (window_ && exists(*window_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(goneInterval);
    }
    window_.reset();
}

bool ShownWindow::exists(Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0;
}

} // namespace watch
