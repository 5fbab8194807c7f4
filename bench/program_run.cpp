// The order of the whole program's measurements, each program started afresh for each part.
#include "program_run.h"

#include <stdexcept>

#include <X11/keysym.h>

#include "counted_program.h"
#include "run_limit.h"
#include "time_limits.h"
#include "x_window.h"

namespace bench {

ProgramRun measureProgram(const ProgramRunOptions& options)
{
    harness::XConnection x;
    ProgramRun run;
    run.fpsWindowSeconds = options.fpsWindowSeconds;
    FrameRateOptions rate;
    rate.warmUpFrames = options.memoryAfterFrames.front();
    rate.windows = options.fpsWindows;
    rate.windowSeconds = options.fpsWindowSeconds;
    rate.loop = options.loop;
    harness::noteStep("measuring the minimal program's frame rate");
    run.minimalRate = measureFrameRate("the minimal program", minimalWindowBinary(),
                                       "clear_flush_no_finish", rate);
    harness::noteStep("measuring the demo's frame rate");
    run.demoRate = measureFrameRate("the demo", harness::demoBinary(), "display_no_finish", rate);
    {
        harness::noteStep("measuring the minimal program's memory");
        CountedProgram minimal(minimalWindowBinary());
        run.minimalMemory =
            measureMemory("the minimal program", minimal, options.memoryAfterFrames);
    }

    harness::noteStep("measuring the demo's memory");
    CountedProgram demo;
    const auto window = x.waitForWindow();
    if (!window) {
        throw std::runtime_error("the demo's window did not appear in " +
                                 harness::describeLimit(harness::defaultTimeout));
    }
    run.demoMemory = measureMemory("the demo", demo, options.memoryAfterFrames);
    harness::noteStep("measuring the key latency");
    run.keyLatency = measureKeyLatency(x, *window, demo, options.latencyPresses);
    harness::noteStep("measuring the demo's exit on q");
    x.pressKey(*window, XK_q);
    run.quit = demo.process().waitForExit(harness::benchProgramLimit);
    return run;
}

} // namespace bench
