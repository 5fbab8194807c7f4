// Traces the program once in a private X server and says whether the GL calls of its first frame
// are the gallery's description's: for the picture checks, which ask it when they fail, so that
// a failure whose cause is a disagreement between the program and the description says that in
// one line instead of diagnosing the picture (tests/support/calls_cause.h).
//   gallery_calls
//   gallery_calls --answer FILE
// The program is the one under test (harness::demoBinary()). Prints nothing and ends with status
// 0 when the calls are the description's; otherwise prints one line for each way in which they
// depart, then what to change, and ends with status 1. Status 2 when it could not trace. With
// --answer it writes that answer, whether the window showed anything, and why the program could
// not be traced where it died or never finished a frame, to FILE instead
// (harness/calls/first_frame_answer.h), and ends with status 0 once it has: a test run's fixture
// asks so, once, for every test. The answer is about the program built here: with another under
// test it is "not known", and nothing is traced.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "call_listing.h"
#include "departure_words.h"
#include "first_frame_answer.h"
#include "frame_departures.h"
#include "traced_run.h"

namespace {

// How trace::traceRun's failures begin where the program itself makes them, so that every trace
// of it meets the same: it died, or its first frame never finished.
constexpr const char* untraceableStarts[] = {
    "the traced program ended ",
    "the first frame never finished: ",
};

bool untraceable(const std::string& failure)
{
    for (const char* start : untraceableStarts) {
        if (failure.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

harness::FirstFrameAnswer traced()
{
    // Always a bare Xvfb of its own: the calls do not depend on the display server.
    unsetenv("TAVRILON_DISPLAY_SERVER");
    const trace::TracedRun run =
        trace::traceRun([](harness::XConnection&, Window) { return std::string(); });
    harness::FirstFrameAnswer answer;
    answer.showedNothing = !run.showedNothing.empty();
    if (!run.failure.empty()) {
        std::cerr << "gallery_calls: " << run.failure << "\n";
        if (untraceable(run.failure)) {
            answer.untraceable = run.failure;
        }
        return answer;
    }
    const trace::Frames frames = trace::splitFrames(run.calls);
    if (frames.frames.empty()) {
        std::cerr << "gallery_calls: no frame (glClear ... glFlush) in the trace\n";
        return answer;
    }
    const std::vector<trace::Departure> departures = trace::departures(frames.frames.front());
    answer.status = departures.empty() ? 0 : 1;
    for (const trace::Departure& departure : departures) {
        answer.lines.push_back(trace::describe(departure));
    }
    if (!departures.empty()) {
        answer.lines.push_back(trace::remedy(departures));
    }
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--answer") == 0) {
        const bool builtHere = std::strcmp(harness::demoBinary(), harness::builtBinary()) == 0;
        if (!harness::writeAnswer(argv[2], builtHere ? traced() : harness::FirstFrameAnswer{})) {
            std::cerr << "gallery_calls: could not write " << argv[2] << "\n";
            return 2;
        }
        return 0;
    }
    if (argc != 1) {
        std::cerr << "usage: gallery_calls [--answer FILE]\n";
        return 2;
    }
    const harness::FirstFrameAnswer answer = traced();
    for (const std::string& line : answer.lines) {
        std::cout << line << "\n";
    }
    return answer.status;
}
