// The test run's first look at the built program (harness/calls/first_frame_answer.h): found once,
// by the CTest fixture first_frame, before the tests that use it.
#pragma once

#include <optional>

#include "first_frame_answer.h"

namespace harness {

// The answer that this test run's fixture found, if it did: it is kept in the build tree while
// the run lasts (the fixture's clean-up removes it). nullopt for a test binary run outside ctest.
std::optional<FirstFrameAnswer> fixtureAnswer();

// The fixture's answer, or, outside ctest, the one that this process finds by asking
// gallery_calls itself, once (about a second).
const FirstFrameAnswer& firstFrameAnswer();

} // namespace harness
