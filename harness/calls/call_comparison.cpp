// A traced frame held call by call to the frame it must be, and the calls as a report prints
// them.
#include "call_comparison.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace trace {

namespace {

// Walks two lists of calls in step and stops at the first pair that differs. compareFrame passes
// one Placeholders map down through sameCall to argumentMatches, so a value bound in an early call
// constrains the later ones. A mismatch is kept as text, which describe lays out for the report.
// sameAsPrintedFloat stands apart from that path: it judges a float against its rounded decimal
// print.
constexpr const char* endOfFrame = "(end of frame)";

// apitrace prints a float with this many significant digits.
constexpr int printedFloatDigits = 7;

// A lower-case first letter marks a name that stands for a number not known beforehand; GL_
// constants and digits do not start that way.
bool isPlaceholder(const std::string& argument)
{
    return !argument.empty() && std::islower(static_cast<unsigned char>(argument[0])) != 0;
}

// The flags of a mask as printed ("GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"), in any order.
std::set<std::string> maskFlags(const std::string& mask)
{
    // Being a set, it also drops repeated flags. The bars must be set off by spaces to be skipped.
    std::set<std::string> flags;
    std::istringstream words(mask);
    std::string word;
    while (words >> word) {
        if (word != "|") {
            flags.insert(word);
        }
    }
    return flags;
}

bool isMask(const std::string& argument)
{
    return argument.find('|') != std::string::npos;
}

std::string withLine(const Call& call, const char* where)
{
    return printed(call) + " (" + where + " line " + std::to_string(call.line) + ")";
}

} // namespace

std::string printed(const Call& call)
{
    const std::optional<double> pattern = call.name == "glLineStipple" && call.arguments.size() == 2
                                              ? parseNumber(call.arguments[1])
                                              : std::nullopt;
    // Text that is no number, or a value outside 16 bits, falls back to the call as traced. In
    // range, 43690 prints as 0xAAAA, which with its terminator fits the eight bytes.
    if (!pattern || *pattern < 0 || *pattern > 0xFFFF) {
        return call.text;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(*pattern));
    return call.name + "(" + call.arguments[0] + ", " + hex + ")";
}

bool argumentMatches(const std::string& expected, const std::string& seen, Placeholders& values)
{
    if (isPlaceholder(expected)) {
        const std::optional<double> number = parseNumber(seen);
        if (!number) {
            return false;
        }
        // emplace leaves an existing entry alone: the first sight of a name binds it, and later
        // ones must equal that number. A name bound to 3 refuses a 4.
        const auto [stored, first] = values.emplace(expected, *number);
        return first || stored->second == *number;
    }
    if (isMask(expected) || isMask(seen)) {
        return maskFlags(expected) == maskFlags(seen);
    }
    const std::optional<double> expectedNumber = parseNumber(expected);
    const std::optional<double> seenNumber = parseNumber(seen);
    if (expectedNumber && seenNumber) {
        return *expectedNumber == *seenNumber;
    }
    return expected == seen;
}

// Bindings made before a failing argument stay in values, so a false result may still have changed
// the map.
bool sameCall(const Call& expected, const Call& seen, Placeholders& values)
{
    if (expected.name != seen.name || expected.arguments.size() != seen.arguments.size()) {
        return false;
    }
    for (std::size_t a = 0; a < expected.arguments.size(); ++a) {
        if (!argumentMatches(expected.arguments[a], seen.arguments[a], values)) {
            return false;
        }
    }
    return true;
}

bool sameCalls(const std::vector<Call>& expected, const std::vector<Call>& seen,
               Placeholders& values)
{
    if (expected.size() != seen.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!sameCall(expected[i], seen[i], values)) {
            return false;
        }
    }
    return true;
}

FrameComparison compareFrame(const std::vector<Call>& expected, const std::vector<Call>& seen)
{
    FrameComparison comparison;
    // Running to the longer length reports a missing or extra call too: with three expected and
    // two seen, position 3 shows the end of the frame as seen.
    const std::size_t length = std::max(expected.size(), seen.size());
    for (std::size_t i = 0; i < length; ++i) {
        const bool expectedHere = i < expected.size();
        const bool seenHere = i < seen.size();
        if (!expectedHere || !seenHere || !sameCall(expected[i], seen[i], comparison.values)) {
            comparison.mismatch = Mismatch{i + 1, expectedHere ? printed(expected[i]) : endOfFrame,
                                           seenHere ? withLine(seen[i], "dump") : endOfFrame};
            break;
        }
    }
    return comparison;
}

std::string describe(const Mismatch& mismatch, std::size_t frameNumber)
{
    return "frame " + std::to_string(frameNumber) + ", call " + std::to_string(mismatch.position) +
           ":\n  expected " + mismatch.expected + "\n  seen     " + mismatch.seen;
}

bool sameAsPrintedFloat(float expected, double printed)
{
    // Zero has no leading digit, as its logarithm is minus infinity, so it must match exactly.
    if (expected == 0.0f) {
        return printed == 0.0;
    }
    const auto exact = static_cast<double>(expected);
    const double leadingDigit = std::floor(std::log10(std::fabs(exact)));
    // Half a unit of the last printed digit. For 0.35f the leading digit is at -1, giving 0.5e-7;
    // a printed 0.35 is about 6e-9 away and matches.
    const double halfUnit = 0.5 * std::pow(10.0, leadingDigit - (printedFloatDigits - 1));
    // A hair of slack for the decimal conversions on both sides of the comparison.
    return std::fabs(printed - exact) <= halfUnit * 1.001;
}

} // namespace trace
