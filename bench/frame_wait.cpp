// A count of frames, reached as slowly as the machine draws them.
#include "frame_wait.h"

#include <cstdint>
#include <stdexcept>

#include "run_limit.h"
#include "time_limits.h"

namespace bench {

void waitForFrames(const std::string& name, CountedProgram& program, long frames)
{
    if (!program.waitForFrames(static_cast<std::uint64_t>(frames), harness::benchProgramLimit)) {
        const std::string drawn =
            std::to_string(program.count().frames) + " of " + std::to_string(frames) + " frames";
        throw std::runtime_error(name +
                                 (program.process().running()
                                      ? " stopped drawing after " + drawn + ": no frame for " +
                                            harness::describeLimit(harness::benchProgramLimit)
                                      : " ended after " + drawn));
    }
}

} // namespace bench
