// What a soak run saw, in words: the lines that the soak test fails with and that the benchmarks
// print under their table.
#pragma once

#include <string>

#include "soak_run.h"

namespace soak {

// One line each, every one starting "- ": the keys and what GLUT made of them, what was sent,
// whether the program stayed alive and its memory, the walk undone and the picture, and q.
std::string describe(const SoakResult& result);

} // namespace soak
