// A traced frame held to the expected one batch by batch: an element added, missing or drawn out
// of order is named as such, a changed one by the vertex, the mode or the state call that
// differs, each call inside a batch as what it is (a colour, a refused glBegin), and vertices
// that break their mode's rule by it.
#pragma once

#include <vector>

#include "call_batches.h"
#include "call_listing.h"
#include "departure.h"
#include "expected_calls.h"

namespace trace {

// Every departure of the frame from the expected one (expectedBatches(), unless another is
// given), in drawing order: nothing when the frame is exactly the expected sequence. Batches are
// matched first (a batch of the frame that is nowhere in the expected frame is added, one of the
// expected frame nowhere in the frame missing, one found at another place moved); only batches
// left unmatched at the same place are compared call by call.
std::vector<Departure> departures(const std::vector<Call>& frame,
                                  const BatchedFrame& expected = expectedBatches());

} // namespace trace
