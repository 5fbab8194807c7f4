// Problems the harness notices outside any check: the X server failed while a window was open,
// the program ended by itself unseen, the pointer could not reach the window. Whoever drives
// the harness decides what such a problem means: the tests fail the running test, the
// benchmarks and tools print it.
#pragma once

#include <functional>
#include <string>

namespace harness {

// Receives one problem, described in a sentence.
using ProblemHandler = std::function<void(const std::string& problem)>;

// Makes handler receive every problem from now on. Without one, problems are printed to
// standard error.
void setProblemHandler(ProblemHandler handler);

// Hands the problem to the handler.
void reportProblem(const std::string& problem);

} // namespace harness
