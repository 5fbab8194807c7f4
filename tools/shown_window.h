// The program's window on the learner's display, as the watch mode of script/run follows it:
// found when a new program opens it, and where it is on the screen when that program is ended,
// so that the next one opens in the same place.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include <X11/Xlib.h>

namespace watch {

// Where a window is on the screen: the top-left corner of the frame that the window manager
// draws round it (the window's own where none does). That is the corner that the toolkit's
// -geometry +X+Y places, since GLUT asks for the default, north-west gravity.
struct Place {
    int x = 0;
    int y = 0;

    // The toolkit's option value for it, e.g. "+71+29" ("+-5+0" for a corner off the left
    // edge: a minus after the plus counts from the left too).
    std::string geometry() const;

    bool operator==(const Place& other) const { return x == other.x && y == other.y; }
};

// One connection to the display that the program's window is on.
class ShownWindow {
public:
    // Connects to the display (the name as DISPLAY or -display give it); throws if it cannot.
    explicit ShownWindow(const std::string& displayName);
    ~ShownWindow();
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // Before a new program starts: the windows with the program's title that are there already
    // belong to other runs of it, and are not the one that the new program will open.
    void expectNewWindow();

    // Looks for the new program's window; true once it has been found (now or before).
    bool find();

    // Where the window is now; nullopt if it has not been found or is gone.
    std::optional<Place> place();

    // After its program has been ended: waits up to the timeout until the server has taken
    // the window away, so that it is not taken for the next program's.
    void waitUntilGone(std::chrono::milliseconds timeout);

private:
    bool exists(Window window);

    Display* display_ = nullptr;
    std::set<Window> others_;
    std::optional<Window> window_;
};

} // namespace watch
