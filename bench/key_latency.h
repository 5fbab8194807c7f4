// Key latency: from a real arrow key press (XTest) to the first frame drawn with the new offset.
#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "frame_record.h"
#include "x_window.h"

namespace bench {

// Per press, in frames (1: the next frame to be finished) and milliseconds.
struct KeyLatency {
    std::vector<long> frames;
    std::vector<double> ms;
    // The part of it before the program took the press from its event queue: the frames it
    // finished meanwhile, and the time.
    std::vector<long> deliveryFrames;
    std::vector<double> deliveryMs;
    int pansSeenInPixels = 0; // presses after which the window showed the axes moved
};

// Presses the arrow keys in turn, presses times, in the demo's window; record is the demo's, its
// frames counted. Each four presses bring the picture back to where it began.
KeyLatency measureKeyLatency(harness::XConnection& x, Window window, const FrameRecord& record,
                             int presses);

} // namespace bench
