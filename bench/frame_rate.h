// A program's frame rate counted from outside, beside the in-process loop of the same frame.
#pragma once

#include <string>
#include <vector>

#include "frame_cost_run.h"

namespace bench {

// A program's frame rate counted from outside, over windows of a second after warm-up, and
// the in-process loop of the same frame (a benchmark of frame_cost) run just before and just
// after, so that a change in the machine's load shows.
struct FrameRate {
    std::vector<double> outside; // frames per second, one per window
    double loopBefore = 0.0;     // frames per second
    double loopAfter = 0.0;
};

struct FrameRateOptions {
    long warmUpFrames = 1000; // drawn before the first window
    int windows = 5;
    double windowSeconds = 1.0;
    FrameCostOptions loop = loopRun(); // the in-process runs before and after the windows
};

// Starts binary (called name in messages) with its frames counted, and measures it; the loop
// is frame_cost's benchmark loopBenchmark.
FrameRate measureFrameRate(const std::string& name, const std::string& binary,
                           const std::string& loopBenchmark, const FrameRateOptions& options);

} // namespace bench
