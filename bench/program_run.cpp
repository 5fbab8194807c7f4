// The order of the whole program's measurements, each program started afresh for each part.
#include "program_run.h"

#include <stdexcept>

#include "counted_program.h"
#include "run_limit.h"
#include "time_limits.h"
#include "x_window.h"

namespace bench {

// Runs the measurements one after another and gathers their results in one ProgramRun. The frame
// rates come first, with one FrameRateOptions shared by both programs so that their figures
// compare. The memory runs follow, and the demo's counted run is then kept alive for the key
// latency and the exit on q, which is why that order matters.
ProgramRun measureProgram(const ProgramRunOptions& options)
{
    harness::XConnection x;
    ProgramRun run;
    run.fpsWindowSeconds = options.fpsWindowSeconds;
    FrameRateOptions rate;
    // The first memory checkpoint doubles as the warm-up, 1000 frames by default; front() needs
    // memoryAfterFrames to be non-empty.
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
        // The block ends this object's lifetime before the demo's counted run is built.
        CountedProgram minimal(minimalWindowBinary());
        run.minimalMemory = measureMemory("the minimal program", minimal.frames(),
                                          minimal.process(), options.memoryAfterFrames);
    }

    harness::noteStep("measuring the demo's memory");
    CountedRun counted(x, harness::benchProgramLimit);
    harness::ObservedRun& demo = counted.run();
    const CountedFrames& frames = counted.frames();
    run.demoMemory = measureMemory("the demo", frames, demo.program(), options.memoryAfterFrames);
    harness::noteStep("measuring the key latency");
    run.keyLatency = measureKeyLatency(x, demo.window(), frames.record(), options.latencyPresses);
    harness::noteStep("measuring the demo's exit on q");
    const harness::Observation seen = demo.end(harness::Ending::quitKey);
    // An empty quit means that the demo was stuck, so no exit result is recorded.
    run.quit = seen.stuck ? std::nullopt : seen.exit;
    return run;
}

} // namespace bench
