// One run of the real program under apitrace: started in the test X server, driven by a key
// script, ended with q, and its trace dumped and parsed into calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "call_listing.h"
#include "demo_process.h"
#include "trace_file.h"
#include "x_window.h"

namespace trace {

// What a test does with the window between the first drawn frame and the q that ends the run.
// Returns an empty string, or why the script could not go on.
using KeyScript = std::function<std::string(harness::XConnection&, Window)>;

struct TracedRun {
    std::string failure;      // why the run could not be traced; empty when it was
    std::vector<Call> calls;  // every call of the trace, in order
    std::string listing;      // the dump they were read from, which "dump line N" counts in
    harness::ExitResult exit; // how the traced program ended
};

// The test binary's one connection to its X server, opened on first use and kept for the life
// of the binary. An X server resets itself when its last client leaves and refuses connections
// while it does; with this connection held, the server never sees its last client leave
// between one traced run and the next.
harness::XConnection& testConnection();

// Runs tavrilon as `apitrace trace --api gl -o FILE tavrilon -geometry +0+0` and waits for its
// first drawn frame (but goes on if none comes); runs the script; presses q and waits for the
// program to end; then dumps the trace with `apitrace dump`. The trace lives in a temporary
// directory, removed at the end.
TracedRun traceRun(const KeyScript& script);

// Writes the run's dump beside the frames that failed tests save, so that the "dump line N" of a
// failure can be looked up after the run, and says where: "call dump saved to PATH". For the
// message of a failed check.
std::string keepDump(const TracedRun& run);

} // namespace trace
