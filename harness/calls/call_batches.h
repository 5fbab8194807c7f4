// A frame of calls cut at its batches (each glBegin ... glEnd with the state calls before it),
// and put back together one call after the other.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"

namespace trace {

// One glBegin ... glEnd of a frame, with the state calls made since the batch before it.
struct Batch {
    std::vector<Call> state;  // the calls between the previous glEnd and glBegin
    Call begin;               // glBegin(MODE)
    std::vector<Call> inside; // what is sent between glBegin and glEnd: the vertices, and any
                              // colour, normal or other call, or a glBegin that OpenGL refuses
    std::optional<Call> end;  // glEnd; nullopt when the frame ends first
    std::string element;      // in the expected frame, what it draws: "the line strip"
};

// A frame cut at its batches: the set-up before the first glBegin, the batches, and what comes
// after the last glEnd (the flush).
struct BatchedFrame {
    std::vector<Call> setUp;
    std::vector<Batch> batches;
    std::vector<Call> after;
};

BatchedFrame cutIntoBatches(const std::vector<Call>& frame);

// The same, one call after the other.
std::vector<Call> flatten(const BatchedFrame& frame);

} // namespace trace
