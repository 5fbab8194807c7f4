// The whole run's time limit of a test or benchmark process: a watch that ends the process once
// the limit has passed, saying what the run was doing and which waits it was in, so that no run
// is left to an outer kill that says only "Timeout".
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace harness {

// The variable in which ctest hands a test its whole limit, in seconds, already on the time
// scale (cmake/TimeLimits.cmake).
constexpr const char* testTimeLimitVariable = "TAVRILON_TEST_TIME_LIMIT";

// Notes what the run is doing from now on, for the watch's message: the test case that is
// running, the measurement being taken.
void noteStep(const std::string& step);

// The limit that ctest hands this process (TAVRILON_TEST_TIME_LIMIT), if it hands one.
std::optional<std::chrono::milliseconds> handedTimeLimit();

// Starts the watch: once limit has passed, prints on standard error "NAME: gave up after LIMIT,
// the whole run's limit, while STEP", then each wait in progress and each process that it has
// started (directly or not) that is still running, and ends the process with status 1 at
// once. No clean-up runs, since the main thread is still busy: the X server and the
// programs started through the harness end with the process, each being tied to it.
void limitRunTime(const std::string& name, std::chrono::milliseconds limit);

} // namespace harness
