// Frames counted from outside over timed windows, between two in-process loops.
#include "frame_rate.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "counted_program.h"
#include "frame_wait.h"

namespace bench {

namespace {

// The in-process loop of one frame_cost benchmark, in frames per second.
double loopRate(const std::string& benchmark, const FrameCostOptions& options)
{
    FrameCostOptions loop = options;
    // The slash closes the name, so a benchmark whose name merely begins with this one is not run
    // as well.
    loop.filter = "^" + benchmark + "/";
    const FrameCostRun run = runFrameCost("", loop);
    const std::optional<double> wallTime = figureOf(run.wallTime, benchmark);
    if (!wallTime) {
        throw std::runtime_error("frame_cost gave no figure for " + benchmark +
                                 (run.crash.empty() ? "" : ": " + run.crash));
    }
    // The figure is taken as microseconds per frame: 250 gives 1e6 / 250 = 4000 frames per second.
    return 1e6 / *wallTime;
}

} // namespace

FrameRate measureFrameRate(const std::string& name, const std::string& binary,
                           const std::string& loopBenchmark, const FrameRateOptions& options)
{
    FrameRate rate;
    rate.loopBefore = loopRate(loopBenchmark, options.loop);
    {
        // The block destroys program before the second loop starts, so both loops run without it.
        CountedProgram program(binary);
        waitForFrames(name, program.frames(), program.process(), options.warmUpFrames);
        for (int window = 0; window < options.windows; ++window) {
            const FrameCount from = program.frames().count();
            std::this_thread::sleep_for(std::chrono::duration<double>(options.windowSeconds));
            // The rate comes from the two counts alone. windowSeconds does not enter it, since
            // sleep_for may last longer than asked.
            rate.outside.push_back(framesPerSecond(from, program.frames().count()));
        }
    }
    rate.loopAfter = loopRate(loopBenchmark, options.loop);
    return rate;
}

} // namespace bench
