// Immediate mode's rules for the shapes that a batch fills: each quad and a polygon's outline
// must be convex, and a triangle must have an area. The program's vertices held to them.
#pragma once

#include <vector>

#include "call_batches.h"
#include "call_listing.h"
#include "departure.h"

namespace trace {

// The rules of its mode that the program's vertices (seenVertices, in the batch's order) break
// where the expected batch's keep them, each added to found as a Departure::Kind::rule.
void rulesBroken(const Batch& expected, const std::vector<Call>& seenVertices,
                 std::vector<Departure>& found);

} // namespace trace
