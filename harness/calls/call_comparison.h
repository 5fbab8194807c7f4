// A traced frame held call by call to the frame it must be (the expected calls,
// harness/calls/expected_calls.h, or another traced frame): when two calls match, and the calls as
// a report prints them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"

namespace trace {

// The call as a report prints it. apitrace prints a stipple pattern in decimal (257), the
// program writes it in hex (0x0101): both are printed in hex, so that the two sides of a report
// differ only where the calls do.
std::string printed(const Call& call);

// The values that a frame carries where the expected frame names a placeholder (offsetX,
// offsetY), by name.
using Placeholders = std::map<std::string, double>;

// Whether one traced argument is what the expected frame asks for there. Numbers compare by
// value (0x0101 matches 257), masks as sets of flags, anything else as text; a placeholder
// matches any number, which is stored in values (a second use must repeat the first value).
bool argumentMatches(const std::string& expected, const std::string& seen, Placeholders& values);

// Whether the traced call is the expected one: the same name, and each argument matching.
bool sameCall(const Call& expected, const Call& seen, Placeholders& values);

// Whether the traced calls are the expected ones, the same number of them, each matching.
bool sameCalls(const std::vector<Call>& expected, const std::vector<Call>& seen,
               Placeholders& values);

// The first call where a traced frame departs from the expected one.
struct Mismatch {
    std::size_t position = 0; // 1-based call number within the frame
    std::string expected;     // the expected call, or "(end of frame)"
    std::string seen;         // the traced call, or "(end of frame)"
};

struct FrameComparison {
    std::optional<Mismatch> mismatch; // nullopt: the frame is exactly the expected sequence
    Placeholders values;              // what the frame carries in the placeholders
};

FrameComparison compareFrame(const std::vector<Call>& expected, const std::vector<Call>& seen);

// "frame 3, call 17: expected glVertex2f(-0.1, 0.9), seen glVertex2f(-0.1, 0.8) (dump line
// 1234)": a mismatch as a test reports it.
std::string describe(const Mismatch& mismatch, std::size_t frameNumber);

// Whether a float that apitrace printed with 7 significant digits is the float expected: the
// printed value must lie within half a unit of the 7th significant digit. Zero must print as 0.
bool sameAsPrintedFloat(float expected, double printed);

} // namespace trace
