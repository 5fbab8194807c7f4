// What one traced run of the built program finds of its first frame: whether its GL calls are
// the gallery's description's, and whether its window showed anything. A test run finds it once,
// before the tests that use it (tests/trace/gallery_calls --answer, a CTest fixture).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harness {

struct FirstFrameAnswer {
    int status = 2;                 // gallery_calls's: 0 the same calls, 1 departures, 2 not known
    std::vector<std::string> lines; // with status 1: each departure, then what to change
    bool showedNothing = false;     // whether the window stayed black (harness/watched_program.h)
};

// Writes the answer to the file, whole; false if it could not.
bool writeAnswer(const std::string& path, const FirstFrameAnswer& answer);

// The answer that this test run's fixture found, if it did: it is kept in the build tree while
// the run lasts (the fixture's clean-up removes it). nullopt for a test binary run outside ctest.
std::optional<FirstFrameAnswer> fixtureAnswer();

// The fixture's answer, or, outside ctest, the one that this process finds by asking
// gallery_calls itself, once (about a second).
const FirstFrameAnswer& firstFrameAnswer();

} // namespace harness
