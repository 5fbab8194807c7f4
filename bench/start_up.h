// Start-up: from process start to the first frame drawn in the window, the demo beside the
// minimal program.
#pragma once

#include <vector>

namespace bench {

// Process start to the first frame drawn in the window, in milliseconds, for each run: the
// window's centre is polled until it shows white. The runs of the programs alternate.
struct StartUp {
    std::vector<double> demoMs;
    std::vector<double> minimalMs;
};
StartUp measureStartUp(int runs);

} // namespace bench
