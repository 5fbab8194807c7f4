// Waiting for a counted program to reach a count of frames, however slowly the machine draws.
#pragma once

#include <string>

#include "counted_program.h"

namespace bench {

// Returns once program, its frames counted in counted, has drawn that many frames; throws, naming
// the program (name) and saying whether it ended or stopped drawing, if it does neither within the
// bench's program limit.
void waitForFrames(const std::string& name, const CountedFrames& counted,
                   harness::ChildProcess& program, long frames);

} // namespace bench
