// A time limit for a whole benchmark run: when it passes, the run ends with a message that says
// what it was measuring, instead of waiting on until the test's own limit kills it silently.
#pragma once

#include <string>

namespace bench {

// Notes what the run is measuring from now on, for the message.
void measuring(const std::string& what);

// Starts the watch: once seconds have passed, prints "PROGRAM: gave up after N s, while
// measuring ..." on standard error and ends the process with status 1. The programs it started
// end with it: each is tied to it.
void limitTime(double seconds);

} // namespace bench
