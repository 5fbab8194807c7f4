// The GL calls that the program's frame must make, made from the gallery's description: the
// frame's set-up, the axes, each element of the gallery with its state calls, and the flush.
#pragma once

#include <vector>

#include "call_batches.h"
#include "call_listing.h"
#include "gallery_description.h"

namespace trace {

// The element of the expected frame's first batch, which draws both axes.
constexpr const char* axesBatch = "the axes";

// The frame that these axes and this gallery make: the frame's set-up (written once, in
// expected_calls.cpp), the axes in one GL_LINES, then each element of the gallery in order: its
// state calls (the width where it changes, the stipple switched on where it was off, the pattern of
// each stippled element, the stipple switched off where it was on), glBegin with its mode, its
// vertices as it sends them, glEnd; then the flush. The view offset stands as the placeholders
// offsetX and offsetY (see argumentMatches in call_comparison.h).
BatchedFrame expectedBatchesOf(const std::vector<gallery::Element>& axes,
                               const std::vector<gallery::Element>& gallery);

// The frame that the program must draw: the one that the gallery's axes and elements
// (harness/gallery/gallery_description.h) make.
const BatchedFrame& expectedBatches();

// The same, one call after the other.
const std::vector<Call>& expectedCalls();

} // namespace trace
