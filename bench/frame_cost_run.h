// A run of frame_cost as a child process under the current DISPLAY: its options, and the
// figures and GL identity that it reports.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "time_limits.h"

namespace bench {

// One frame_cost run: per benchmark name, the median wall time and process CPU time of one
// iteration, in microseconds (nanoseconds for the bookkeeping benchmark).
struct FrameCostRun {
    std::string environment; // e.g. "LP_NO_RAST=1", empty for the plain driver
    std::map<std::string, double> wallTime;
    std::map<std::string, double> cpuTime;
    std::string renderer; // GL_RENDERER and GL_VERSION as the run reported them
    std::string version;
    // The very first frames of the run, before any warm-up, in microseconds.
    double firstClearFlush = 0.0;
    double firstDisplay = 0.0;
    double secondDisplay = 0.0;
    // How the run crashed ("killed by signal 11") or that it hung as it ended, empty when it
    // did neither: the no-op driver of Mesa 25 crashes on closing the display, once every figure
    // is taken, and now and then hangs there instead. The figures printed before are kept.
    std::string crash;
};

// A figure of a run (of its wallTime or cpuTime), or none when the run was killed before it.
std::optional<double> figureOf(const std::map<std::string, double>& figures,
                               const std::string& name);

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
