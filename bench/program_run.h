// The whole program measured from outside, beside the minimal program: each one's frame rate
// and memory, and the demo's key latency and exit on q.
#pragma once

#include <optional>
#include <vector>

#include "child_process.h"
#include "frame_cost_run.h"
#include "frame_rate.h"
#include "key_latency.h"
#include "memory.h"

namespace bench {

struct ProgramRun {
    double fpsWindowSeconds = 0.0;
    FrameRate demoRate;
    FrameRate minimalRate; // the minimal program, counted the same way
    Memory demoMemory;
    Memory minimalMemory;
    KeyLatency keyLatency;                   // the demo's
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
