// The program's own GL calls, as a traced run recorded them, drawn again by the real driver in an
// offscreen drawable of the window's size: any prefix of a frame, its open batch ended and the
// frame flushed, read back as the picture that the window would show had the frame ended there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "call_listing.h"
#include "image.h"

namespace replay {

// A point in window coordinates: x from the left, y from the bottom, in pixels.
struct WindowPoint {
    double x = 0;
    double y = 0;
};

// What a prefix of calls drew.
struct Drawn {
    harness::Image picture;
    // Where the last call put its vertex, where the last call is a glVertex.
    std::optional<WindowPoint> lastVertex;
};

// The call with a vertex or colour given as an array (glVertex3fv({0.1, 0.2, 0})) as the call
// of its components (glVertex3f(0.1, 0.2, 0)), its text as printed; any other call as it is.
trace::Call unpacked(const trace::Call& call);

// Whether a call only sets up the window system or reads state back (glX..., glDrawBuffer,
// glGet...): it changes nothing that the replay draws, and is passed over.
bool passedOver(const trace::Call& call);

// Why the replay cannot draw the call as the program made it ("glBitmap is not one of the calls
// that the steps draw again", "GL_TEXTURE_2D is not an argument ..."); empty when it can.
std::string whyNotReproduced(const trace::Call& call);

// The drawable and the connection that every replay draws in; one replay at a time.
class Replayer {
public:
    // Opens the display that DISPLAY names, and a single-buffered RGB drawable of this size.
    // Throws if either cannot be had.
    Replayer(int width, int height);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Draws `before` (the state calls made before the frame) and then `calls` in a context of
    // its own, so that nothing of an earlier replay is left; ends a batch left open, flushes,
    // and reads the picture back. Every call must be reproduced or passed over.
    Drawn draw(const std::vector<trace::Call>& before, const std::vector<trace::Call>& calls);

private:
    Display* display_ = nullptr;
    GLXFBConfig config_ = nullptr;
    GLXPbuffer drawable_ = 0;
    int width_;
    int height_;
};

} // namespace replay
