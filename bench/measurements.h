// The measurements behind the performance table: the in-process frame cost (run as a child),
// start-up, the whole program's frame rate from outside, its memory and its key latency.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo_process.h"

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
};

struct FrameCostOptions {
    double minimumSeconds = 0.3; // per repetition of each benchmark
    double warmUpSeconds = 0.1;  // before each: the renderer compiles its code on first use
    int repetitions = 7;
    std::string filter = "."; // which benchmarks, as a regular expression
};

// One repetition of one second: the in-process run paired with each count from outside.
inline FrameCostOptions oneSecondLoop()
{
    FrameCostOptions options;
    options.minimumSeconds = 1.0;
    options.repetitions = 1;
    return options;
}

// Runs build-bench's frame_cost under the current DISPLAY with environment (VARIABLE=VALUE)
// added, and collects its figures.
FrameCostRun runFrameCost(const std::string& environment, const FrameCostOptions& options);

// Process start to the first frame drawn in the window, in milliseconds, for each run: the
// window's centre is polled until it shows white. The runs of the programs alternate.
struct StartUp {
    std::vector<double> demoMs;
    std::vector<double> minimalMs;
};
StartUp measureStartUp(int runs);

// A program run with the frame counter, from outside: its frame rate, counted over windows
// of a second after warm-up, and its resident memory (VmRSS) after each number of frames.
struct CountedRun {
    std::vector<double> framesPerSecond; // one per window
    // The in-process loop of the same frame, run by frame_cost right after each window with the
    // program paused meanwhile, so that both see the machine as it was then.
    std::vector<double> loopFramesPerSecond;
    std::vector<std::pair<long, long>> residentKb; // (frames, kilobytes)
    // From the first point on, looked at every tenth of a second: the lowest and highest
    // memory, and how many times it went down.
    long lowestKb = 0;
    long highestKb = 0;
    int residentFalls = 0;
};

struct ProgramRun {
    double fpsWindowSeconds = 0.0;
    CountedRun demo;
    CountedRun minimal; // the minimal program, counted the same way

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
    int fpsWindows = 5; // counts of the frame rate, taken after the first memory point
    double fpsWindowSeconds = 1.0;
    FrameCostOptions loop = oneSecondLoop(); // each in-process run paired with a window
    std::vector<long> memoryAfterFrames = {1000, 5000, 20000, 40000};
    int latencyPresses = 20;
};

// Runs the minimal program, then the demo, one after the other.
ProgramRun measureProgram(const ProgramRunOptions& options);

// The median of the values (the mean of the middle two for an even count); 0 when empty.
double median(std::vector<double> values);

} // namespace bench
