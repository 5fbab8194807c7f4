// Where this run's captured frames and notes go: a file of the build's artifact directory, named
// after the Mesa driver and the display server, so that runs under each keep their own.
#pragma once

#include <string>

namespace harness {

// Where captured frames go, so that a person can look at them: the directory that the build
// names, created when needed. The file is named by the label, after the Mesa driver's name when
// GALLIUM_DRIVER names one and after "weston." or "mutter." under those. The tests put the running
// test's name in the label (tests/support/probe.h).
std::string artifactPath(const std::string& label);

} // namespace harness
