// Reading what frame_cost writes: its figures as CSV on standard output, and the context
// (renderer, first frames) as "key: value" lines on standard error.
#pragma once

#include <string>

#include "frame_cost_run.h"

namespace bench {

// Fills run's figures from frame_cost's standard output and its GL identity and first frames
// from its standard error. With repetitions above one only the medians are taken.
void readFrameCostOutput(const std::string& standardOutput, const std::string& context,
                         int repetitions, FrameCostRun& run);

} // namespace bench
