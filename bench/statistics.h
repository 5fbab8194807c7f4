// The summaries that the benchmarks print of their repeated measurements.
#pragma once

#include <vector>

namespace bench {

// The median of the values (the mean of the middle two for an even count); 0 when empty.
double median(std::vector<double> values);

} // namespace bench
