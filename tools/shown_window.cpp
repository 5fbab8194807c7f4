// Xlib calls behind ShownWindow: the window tree searched by title, and walked up to the frame.
#include "shown_window.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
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
    std::cerr << "watch: the connection to the display broke; the watch ends\n";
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

// A window's place in the tree: its parent and its children, bottom first.
struct TreeNode {
    Window parent = 0;
    std::vector<Window> children;
};

std::optional<TreeNode> queryTree(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    TreeNode node{parent, std::vector<Window>(children, children + count)};
    if (children != nullptr) {
        XFree(children);
    }
    return node;
}

std::vector<Window> childrenOf(Display* display, Window parent)
{
    const std::optional<TreeNode> node = queryTree(display, parent);
    return node ? node->children : std::vector<Window>();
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

std::optional<Window> parentOf(Display* display, Window window)
{
    const std::optional<TreeNode> node = queryTree(display, window);
    return node ? std::optional<Window>(node->parent) : std::nullopt;
}

// The widths of a window manager's frame round a window, as _NET_FRAME_EXTENTS gives them.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

std::optional<FrameExtents> frameExtents(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (property == 0) {
        return std::nullopt; // no window manager has named it on this display
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> extents;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        // Format 32 comes as longs, whatever their size.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                               static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    if (data != nullptr) {
        XFree(data);
    }
    return extents;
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
    const Window root = DefaultRootWindow(display_);
    Place place;
    Window child = 0;
    if (XTranslateCoordinates(display_, *window_, root, 0, 0, &place.x, &place.y, &child) == 0) {
        return std::nullopt;
    }
    // A window manager that follows the EWMH says how wide the frame it draws is on each side:
    // the frame's corner lies that far up and left of the window's.
    if (const std::optional<FrameExtents> frame = frameExtents(display_, *window_)) {
        return Place{place.x - frame->left, place.y - frame->top};
    }
    // Another one may still have put the window in a frame: the child of the root above it.
    Window outermost = *window_;
    for (;;) {
        const std::optional<Window> parent = parentOf(display_, outermost);
        if (!parent || *parent == root) {
            break;
        }
        outermost = *parent;
    }
    XWindowAttributes attributes{};
    if (outermost != *window_ && XGetWindowAttributes(display_, outermost, &attributes) != 0) {
        return Place{attributes.x, attributes.y};
    }
    return place;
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
