// One run of the real program under apitrace: started in the test X server, driven by a key
// script, ended with q, and its trace dumped and parsed into calls, each with the line of the
// program's source that made it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "call_comparison.h"
#include "call_listing.h"
#include "child_process.h"
#include "observer.h"
#include "x_window.h"

namespace trace {

// What a test does with the window between the first drawn frame and the q that ends the run.
// Returns an empty string, or why the script could not go on.
using KeyScript = harness::WindowScript;

struct TracedRun {
    std::string failure;       // why the run could not be traced; empty when it was
    std::string showedNothing; // why the window showed nothing, if it stayed black; the script
                               // is not run then, but the calls are still read
    std::vector<Call> calls;   // every call of the trace, in order, each with its source line
    std::string listing;       // the dump they were read from, which "dump line N" counts in
    harness::ExitResult exit;  // how the traced program ended
};

// This process's one connection to its X server, opened on first use and kept for the life
// of the process. An X server resets itself when its last client leaves and refuses connections
// while it does; with this connection held, the server never sees its last client leave
// between one traced run and the next.
harness::XConnection& testConnection();

// Runs tavrilon as `apitrace trace --api gl -o FILE tavrilon -geometry +0+0`, each call recorded
// with the stack that made it, and waits for its first drawn frame; runs the script; presses q
// and waits for the program to end; then dumps the trace with `apitrace dump`
// (harness::observeProgram). A program that dies is seen at once, and the failure says how it
// ended and where. A window that stays black (harness::blankWindowPatience) runs no script, and
// its calls are read all the same. A program that q does not end is looked at (where its main
// thread is stuck) and ended from outside. The trace lives in a temporary directory, removed at
// the end.
TracedRun traceRun(const KeyScript& script);

// What OpenGL dropped or refused of a frame's calls, a sentence a line, each line starting with
// a line break and an indent; empty when nothing was.
std::string describeDropped(const std::vector<Call>& frame);

// "frame 1, call 17: expected ..., seen ... (dump line 1234) from scene/gallery.cpp line 26",
// and after it what OpenGL dropped of the frame's calls: a mismatch with the expected frame as
// a test reports it.
std::string describeMismatch(const Mismatch& mismatch, std::size_t frameNumber,
                             const std::vector<Call>& frame);

// "frame 3 departs from frame 1 at its call 17: frame 1 has ..., frame 3 has ... (dump line
// 1234) from scene/gallery.cpp line 26": where one frame of a run first differs from another.
std::string describeMismatchWithFrame(const Mismatch& mismatch, std::size_t frameNumber,
                                      const std::vector<Call>& reference,
                                      const std::vector<Call>& frame,
                                      std::size_t referenceNumber = 1);

} // namespace trace
