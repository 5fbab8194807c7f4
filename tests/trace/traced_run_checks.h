// A traced run (harness/runs/traced_run.h) as the trace tests report it: its own failure once, as
// one case's, and its call dump kept beside the frames of the failed tests.
#pragma once

#include <string>

#include "traced_run.h"

namespace trace {

// The run of the script, traced, or none where the first_frame fixture's trace of the program
// found that it dies or never finishes its first frame: the run then fails at once with the
// fixture's words, since a trace of its own would meet the same.
TracedRun traceUnlessUntraceable(const KeyScript& script);

// The test of a run's test case that reports the run's own failure: the others are skipped
// then, since they would only repeat it. Call from SetUp(), with the name of the reporting case.
void expectRunTraced(const TracedRun& run, const std::string& suite, const std::string& reporter);

// Writes the run's dump beside the frames that failed tests save, so that the "dump line N" of a
// failure can be looked up after the run, and says where: "call dump saved to PATH". For the
// message of a failed check.
std::string keepDump(const TracedRun& run);

} // namespace trace
