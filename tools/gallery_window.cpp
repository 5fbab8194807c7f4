// The window of a program about to start on the learner's display, followed for the watch mode of
// script/run (tools/watch): once it is on the screen, and wherever its frame is moved after.
//   gallery_window DISPLAY
// Prints "ready" once it has noted the program's windows already there (other runs of it), then
// the frame's top-left corner as -geometry takes it, "+X+Y" (a line each time it moves), from the
// moment the new window is shown; it ends once that window has gone.
#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "x_window.h"

namespace {

// How often the display is looked at: each look is a few round trips to the X server.
constexpr std::chrono::milliseconds lookInterval{50};

// The window with the program's title that is not among those there before, once it is shown.
std::optional<Window> newWindow(harness::XConnection& x, const std::vector<Window>& before)
{
    for (const Window window : x.findWindows()) {
        const bool other = std::find(before.begin(), before.end(), window) != before.end();
        if (!other && x.viewable(window)) {
            return window;
        }
    }
    return std::nullopt;
}

// A window that the server no longer has reads as no size at all.
bool gone(harness::XConnection& x, Window window)
{
    return x.geometry(window).width == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " DISPLAY\n";
        return 2;
    }
    try {
        harness::XConnection x(argv[1]);
        const std::vector<Window> before = x.findWindows();
        std::cout << "ready\n" << std::flush;
        std::optional<Window> window;
        std::optional<harness::WindowGeometry> printed;
        for (;;) {
            if (!window) {
                window = newWindow(x, before);
            } else if (gone(x, *window)) {
                break;
            }
            // The frame's corner is where -geometry +X+Y puts it: a minus after the plus counts
            // from the left edge too. A window that has just gone has no frame to print.
            const harness::WindowGeometry frame =
                window ? x.frameGeometry(*window) : harness::WindowGeometry{};
            if (frame.width > 0 && (!printed || frame.x != printed->x || frame.y != printed->y)) {
                std::cout << "+" << frame.x << "+" << frame.y << "\n" << std::flush;
                printed = frame;
            }
            std::this_thread::sleep_for(lookInterval);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 1;
    }
}
