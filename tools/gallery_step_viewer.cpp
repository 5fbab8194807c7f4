// gallery_step_viewer, the window of script/steps: the pictures that gallery_steps wrote, shown one
// step at a time and stepped through with the keys, the step's line in the window's title.
//
//   gallery_step_viewer DIRECTORY
//
// DIRECTORY is gallery_steps' output: steps.txt (a line per step: its batch's number, 0 outside
// every batch, a tab, and the step's line) and step-NNN.png. Keys: Right and Left, the next and
// the previous step; Down or Page Down, the first step of the next batch; Up or Page Up, the first
// step of the batch before the one shown (or of this one, from a later step of it); Home and End,
// the first and the last step; q, Q or Escape ends it, as closing the window does. Status 0 when
// it ended so, 1 when the pictures cannot be read, 3 when no display can be opened.
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "image.h"

namespace {

// What the viewer was given: a step's batch, line and picture file.
struct Step {
    int batch = 0; // the batch's number counted from 1; 0 outside every batch
    std::string line;
    std::string picture;
};

// The steps that gallery_steps listed in DIRECTORY/steps.txt, in their order.
std::vector<Step> readSteps(const std::string& directory)
{
    std::vector<Step> steps;
    std::ifstream index(directory + "/steps.txt");
    std::string text;
    while (std::getline(index, text)) {
        const std::size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::string number = std::to_string(steps.size() + 1);
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
        steps.push_back({std::stoi(text.substr(0, tab)), text.substr(tab + 1),
                         directory + "/step-" + number + ".png"});
    }
    return steps;
}

// The step that a key moves to from `shown`; `shown` itself for a key that moves nothing.
std::size_t stepAfterKey(const std::vector<Step>& steps, std::size_t shown, KeySym key)
{
    const auto startsBatch = [&](std::size_t i) {
        return steps[i].batch > 0 && (i == 0 || steps[i - 1].batch != steps[i].batch);
    };
    switch (key) {
    case XK_Right: return shown + 1 < steps.size() ? shown + 1 : shown;
    case XK_Left: return shown > 0 ? shown - 1 : shown;
    case XK_Home: return 0;
    case XK_End: return steps.size() - 1;
    case XK_Down:
    case XK_Page_Down:
        for (std::size_t i = shown + 1; i < steps.size(); ++i) {
            if (startsBatch(i)) {
                return i;
            }
        }
        return shown;
    case XK_Up:
    case XK_Page_Up:
        for (std::size_t i = shown; i-- > 0;) {
            if (startsBatch(i)) {
                return i;
            }
        }
        return shown;
    default: return shown;
    }
}

// The window and what it shows: one step's picture, its line as the title.
class StepWindow {
public:
    StepWindow(Display* display, int width, int height) : display_(display)
    {
        const int screen = DefaultScreen(display_);
        window_ =
            XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                BlackPixel(display_, screen), BlackPixel(display_, screen));
        XSelectInput(display_, window_, ExposureMask | KeyPressMask);
        // A window that takes keys, of the pictures' size, as a window manager is told.
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(display_, window_, &hints);
        XSizeHints size{};
        size.flags = PMinSize | PMaxSize;
        size.min_width = size.max_width = width;
        size.min_height = size.max_height = height;
        XSetWMNormalHints(display_, window_, &size);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &deleteWindow_, 1);
        XMapWindow(display_, window_);
    }
    ~StepWindow() { XDestroyWindow(display_, window_); }
    StepWindow(const StepWindow&) = delete;
    StepWindow& operator=(const StepWindow&) = delete;

    Window window() const { return window_; }
    Atom deleteWindow() const { return deleteWindow_; }

    // Shows the step: its picture (black where it could not be read) and its line as the title,
    // WM_NAME and _NET_WM_NAME both, so that any window manager shows it whole.
    void show(const Step& step)
    {
        picture_ = harness::readPng(step.picture).value_or(harness::Image{});
        XStoreName(display_, window_, step.line.c_str());
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(step.line.data()),
                        static_cast<int>(step.line.size()));
        paint();
    }

    // Puts the picture in the window, pixel for pixel.
    void paint()
    {
        XClearWindow(display_, window_);
        const int screen = DefaultScreen(display_);
        XImage* image = XCreateImage(display_, DefaultVisual(display_, screen),
                                     static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap,
                                     0, nullptr, static_cast<unsigned>(picture_.width),
                                     static_cast<unsigned>(picture_.height), 32, 0);
        if (image == nullptr || picture_.width == 0) {
            if (image != nullptr) {
                XDestroyImage(image);
            }
            XFlush(display_);
            return;
        }
        const auto width = static_cast<std::size_t>(picture_.width);
        const auto height = static_cast<std::size_t>(picture_.height);
        image->data = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
        for (std::size_t row = 0; row < height; ++row) {
            for (std::size_t column = 0; column < width; ++column) {
                XPutPixel(image, static_cast<int>(column), static_cast<int>(row),
                          picture_.pixels[row * width + column]);
            }
        }
        XPutImage(display_, window_, DefaultGC(display_, screen), image, 0, 0, 0, 0,
                  static_cast<unsigned>(picture_.width), static_cast<unsigned>(picture_.height));
        XDestroyImage(image); // frees the pixels too
        XFlush(display_);
    }

private:
    Display* display_;
    Window window_;
    Atom deleteWindow_;
    harness::Image picture_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const std::vector<Step> steps = readSteps(argv[1]);
    const std::optional<harness::Image> first =
        steps.empty() ? std::nullopt : harness::readPng(steps.front().picture);
    if (!first) {
        std::cerr << argv[0] << ": no steps to show in " << argv[1] << "\n";
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << argv[0] << ": no display to show the steps on; they are in " << argv[1]
                  << "\n";
        return 3;
    }
    {
        StepWindow window(display, first->width, first->height);
        std::size_t shown = 0;
        window.show(steps[shown]);
        bool open = true;
        while (open) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) {
                window.paint();
            } else if (event.type == KeyPress) {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_q || key == XK_Escape) {
                    open = false;
                } else if (const std::size_t next = stepAfterKey(steps, shown, key);
                           next != shown) {
                    shown = next;
                    window.show(steps[shown]);
                }
            } else if (event.type == ClientMessage &&
                       static_cast<Atom>(event.xclient.data.l[0]) == window.deleteWindow()) {
                open = false;
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
