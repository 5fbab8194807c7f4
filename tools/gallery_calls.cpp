// Traces the program once in a private X server and says whether the GL calls of its first frame
// are the gallery's description's: for the picture checks, which ask it when they fail, so that
// a failure whose cause is a disagreement between the program and the description says that in
// one line instead of diagnosing the picture (tests/support/calls_cause.h).
//   gallery_calls
// The program is the one under test (harness::demoBinary()). Prints nothing and ends with status
// 0 when the calls are the description's; otherwise prints one line for each way in which they
// depart, then what to change, and ends with status 1. Status 2 when it could not trace.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "call_listing.h"
#include "described_frame.h"
#include "traced_run.h"

int main()
{
    // Always a bare Xvfb of its own: the calls do not depend on the display server.
    unsetenv("TAVRILON_DISPLAY_SERVER");
    const trace::TracedRun run =
        trace::traceRun([](harness::XConnection&, Window) { return std::string(); });
    if (!run.failure.empty()) {
        std::cerr << "gallery_calls: " << run.failure << "\n";
        return 2;
    }
    const trace::Frames frames = trace::splitFrames(run.calls);
    if (frames.frames.empty()) {
        std::cerr << "gallery_calls: no frame (glClear ... glFlush) in the trace\n";
        return 2;
    }
    const std::vector<trace::Departure> departures = trace::departures(frames.frames.front());
    if (departures.empty()) {
        return 0;
    }
    for (const trace::Departure& departure : departures) {
        std::cout << trace::describe(departure) << "\n";
    }
    std::cout << trace::remedy(departures) << "\n";
    return 1;
}
