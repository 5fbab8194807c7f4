// A count of frames, reached as slowly as the machine draws them.
#include "frame_wait.h"

#include <cstdint>
#include <stdexcept>

#include "run_limit.h"
#include "time_limits.h"

namespace bench {

void waitForFrames(const std::string& name, const CountedFrames& counted,
                   harness::ChildProcess& program, long frames)
{
    // frames must not be negative: the cast to unsigned would turn -1 into a count that is never
    // reached.
    if (!counted.waitForFrames(static_cast<std::uint64_t>(frames), harness::benchProgramLimit,
                               program)) {
        const std::string drawn =
            std::to_string(counted.count().frames) + " of " + std::to_string(frames) + " frames";
        // Whether the process still runs, asked only now, picks the message: with 120 of 1000
        // frames drawn, a dead program gives "ended after 120 of 1000 frames".
        throw std::runtime_error(
            name + (program.running() ? " stopped drawing after " + drawn + ": no frame for " +
                                            harness::describeLimit(harness::benchProgramLimit)
                                      : " ended after " + drawn));
    }
}

} // namespace bench
