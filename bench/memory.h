// A program's resident memory as it draws: at set frame counts, and looked at in between.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "counted_program.h"

namespace bench {

// A program's resident memory (VmRSS) after each number of frames; from the first point on it
// is also looked at every tenth of a second: the lowest, the highest, how often it went down.
struct Memory {
    std::vector<std::pair<long, long>> points; // (frames, kilobytes)
    long lowestKb = 0;
    long highestKb = 0;
    int falls = 0;
};

// Measures program (called name in messages), its frames counted in counted, after each of
// afterFrames, in rising order.
Memory measureMemory(const std::string& name, const CountedFrames& counted,
                     harness::ChildProcess& program, const std::vector<long>& afterFrames);

} // namespace bench
