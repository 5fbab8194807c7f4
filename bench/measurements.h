// The measurements behind the performance table: the in-process frame cost (run as a child),
// start-up, the whole program's frame rate from outside, its memory and its key latency.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "statistics.h"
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

// Process start to the first frame drawn in the window, in milliseconds, for each run: the
// window's centre is polled until it shows white. The runs of the programs alternate.
struct StartUp {
    std::vector<double> demoMs;
    std::vector<double> minimalMs;
};
StartUp measureStartUp(int runs);

// A program's frame rate counted from outside, over windows of a second after warm-up, and
// the in-process loop of the same frame (a benchmark of frame_cost) run just before and just
// after, so that a change in the machine's load shows.
struct FrameRate {
    std::vector<double> outside; // frames per second, one per window
    double loopBefore = 0.0;     // frames per second
    double loopAfter = 0.0;
};

// A program's resident memory (VmRSS) after each number of frames; from the first point on it
// is also looked at every tenth of a second: the lowest, the highest, how often it went down.
struct Memory {
    std::vector<std::pair<long, long>> points; // (frames, kilobytes)
    long lowestKb = 0;
    long highestKb = 0;
    int falls = 0;
};

struct ProgramRun {
    double fpsWindowSeconds = 0.0;
    FrameRate demoRate;
    FrameRate minimalRate; // the minimal program, counted the same way
    Memory demoMemory;
    Memory minimalMemory;

    // Key latency: from a real arrow key press (XTest) to the first frame drawn with the new
    // offset, per press, in frames (1: the next frame to be finished) and milliseconds.
    std::vector<long> latencyFrames;
    std::vector<double> latencyMs;
    // The part of it before the program took the press from its event queue: the frames it
    // finished meanwhile, and the time.
    std::vector<long> deliveryFrames;
    std::vector<double> deliveryMs;
    int pansSeenInPixels = 0; // presses after which the window showed the axes moved

    std::optional<harness::ExitResult> quit; // after q, at the end
};

struct ProgramRunOptions {
    int fpsWindows = 5;
    double fpsWindowSeconds = 1.0;
    FrameCostOptions loop = loopRun(); // the in-process runs before and after the windows
    std::vector<long> memoryAfterFrames = {1000, 5000, 20000, 40000};
    int latencyPresses = 20;
};

// Each program is started once for its frame rate, and once more for its memory; the demo's
// second run also measures the key latency and ends with q.
ProgramRun measureProgram(const ProgramRunOptions& options);

} // namespace bench
