// A run of frame_cost as a child process under the current DISPLAY: its options, and its
// figures with how it ended (a driver may crash or hang it as it closes the display).
#pragma once

#include <chrono>
#include <string>

#include "frame_cost_output.h"
#include "time_limits.h"

namespace bench {

// One frame_cost run: its figures, under which environment, and how it ended.
struct FrameCostRun : FrameCostFigures {
    std::string environment; // e.g. "LP_NO_RAST=1", empty for the plain driver
    // How the run crashed ("killed by signal 11") or that it hung as it ended, empty when it
    // did neither: the no-op driver of Mesa 25 crashes on closing the display, once every figure
    // is taken, and now and then hangs there instead. The figures printed before are kept.
    std::string crash;
};

struct FrameCostOptions {
    double minimumSeconds = 0.3; // per repetition of each benchmark
    double warmUpSeconds = 0.1;  // before each: the renderer compiles its code on first use
    int repetitions = 7;
    std::string filter = "."; // which benchmarks, as a regular expression
    // How long a run may take before it counts as hung (and fails, saying so).
    std::chrono::milliseconds timeout = harness::frameCostRunLimit;
};

// Three repetitions of half a second: an in-process loop run beside the counts from outside.
inline FrameCostOptions loopRun()
{
    FrameCostOptions options;
    options.minimumSeconds = 0.5;
    options.repetitions = 3;
    return options;
}

// Runs build-bench's frame_cost under the current DISPLAY with environment ("VARIABLE=VALUE",
// several separated by spaces) added, and collects its figures. A run killed by a signal (or
// stopped by a sanitizer on one) comes back with crash set; any other failure throws.
FrameCostRun runFrameCost(const std::string& environment, const FrameCostOptions& options);

} // namespace bench
