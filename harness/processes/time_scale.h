// The suite's one time scale. Every time limit of the tests, the benchmarks and the tools (how
// long to wait for a window, a frame, an exit, a server) is a base figure chosen on a fast
// machine, times one whole number: TAVRILON_TIME_SCALE, which script/test chooses for the
// machine it runs on (tools/time-scale), 1 when it is unset. What is not a limit is never
// scaled: how long a picture must stay unchanged to count as settled, and how often a wait
// looks, so that a slow machine does not make a wrong picture take longer to report.
#pragma once

#include <chrono>
#include <string>

namespace harness {

// The environment variable that sets the scale.
constexpr const char* timeScaleVariable = "TAVRILON_TIME_SCALE";

// TAVRILON_TIME_SCALE, read once: 1 when unset or empty. Anything but a whole number from 1 up
// ends the process with a message, so that a mistyped setting cannot quietly give a slow machine
// a fast machine's limits.
int timeScale();

// A limit on this machine: its base figure times the time scale.
std::chrono::milliseconds scaled(std::chrono::milliseconds base);

// A limit as the messages name it, with the scale it was made with: "20 s (time scale 1,
// TAVRILON_TIME_SCALE)", or "60 s (20 s × time scale 3, TAVRILON_TIME_SCALE)".
std::string describeLimit(std::chrono::milliseconds limit);

} // namespace harness
