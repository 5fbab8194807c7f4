// Every time limit of the tests, the benchmarks and the tools, one a line: its base figure on a
// fast machine, put on this machine's time scale (time_scale.h) here, and what it waits for.
#pragma once

#include <chrono>

#include "time_scale.h"

namespace harness {

// A limit: how long a wait may take before it gives up. Each ends as soon as what it waits for
// comes, so that only a hang takes its whole limit. The base figures are in milliseconds;
// tools/time-limit reads the scripts' from this file. Not here, since they are neither limits nor
// on the scale: how long a picture must stay unchanged to count as settled, how long a black
// window is looked at (watched_program.h), and how often a wait looks. ctest's limit on each test
// is given where the test is registered, as is the build's on listing a test binary's cases
// (cmake/TimeLimits.cmake).
using Limit = std::chrono::milliseconds;

// Waits for a window, a frame or an exit.
inline const Limit defaultTimeout = scaled(Limit{20'000});      // any wait given none of its own
inline const Limit galleryStepLimit = scaled(Limit{10'000});    // a step of gallery_compare
inline const Limit screenshotStepLimit = scaled(Limit{10'000}); // the window, then its axes
inline const Limit benchProgramLimit = scaled(Limit{10'000});   // a benchmark's frame, or its end
inline const Limit frameCostRunLimit = scaled(Limit{600'000});  // a whole frame_cost run
inline const Limit quickFrameCostLimit = scaled(Limit{30'000}); // one of program_bench --quick
inline const Limit frameCostEndLimit = scaled(Limit{20'000});   // its end once its figures are out
inline const Limit repaintsLimit = scaled(Limit{40'000});       // frame_trace_test's repaints
inline const Limit soakEchoLimit = scaled(Limit{2'000});        // the soak's key echo to answer
inline const Limit soakProgramLimit = scaled(Limit{10'000});    // the soak's next frame, or end
inline const Limit fallAsleepLimit = scaled(Limit{10'000});     // a process just started to sleep

// Waits for what has been told to end.
inline const Limit endGraceLimit = scaled(Limit{2'000});   // after SIGTERM, before a kill
inline const Limit windowGoneLimit = scaled(Limit{2'000}); // an ended program's window to go
inline const Limit traceFlushLimit = scaled(Limit{2'000}); // apitrace's trace of a stuck program

// Processor time: how much a program may use on a piece of work before it counts as stuck.
inline const Limit quitWork = scaled(Limit{1'000});        // on its end after q
inline const Limit firstFramesWork = scaled(Limit{5'000}); // on frame_cost's first frames

// Helpers; apitrace dump and glretrace take the run's patience (RunPlan), defaultTimeout.
inline const Limit stackReadingLimit = scaled(Limit{5'000});   // eu-stack to read a stack
inline const Limit buildMessagesLimit = scaled(Limit{10'000}); // tools/build-messages on a log

// Builds and rounds of the watch (tools/watch).
inline const Limit watchFirstBuildLimit = scaled(Limit{400'000});   // watch_test: first build
inline const Limit watchRoundLimit = scaled(Limit{90'000});         // watch_test: a round
inline const Limit watchEndLimit = scaled(Limit{30'000});           // watch_test: the end
inline const Limit latencyFirstBuildLimit = scaled(Limit{600'000}); // watch_latency: first build
inline const Limit latencyRoundLimit = scaled(Limit{120'000});      // watch_latency: a round
inline const Limit stepsRoundLimit = scaled(Limit{60'000});         // steps_time: a round

// Servers.
inline const Limit xvfbStartLimit = scaled(Limit{10'000});       // Xvfb's display (also with-xvfb)
inline const Limit westonStartLimit = scaled(Limit{10'000});     // weston's X display
inline const Limit mutterStartLimit = scaled(Limit{20'000});     // mutter's X display
inline const Limit mutterStopLimit = scaled(Limit{10'000});      // its session's end, before a kill
inline const Limit lostServerLimit = scaled(Limit{2'000});       // a compositor on Xwayland's end
inline const Limit mutterTestStartLimit = scaled(Limit{30'000}); // mutter_server_test's mutter
inline const Limit mutterTestEndLimit = scaled(Limit{30'000});   // its session to end, all of it

// The scripts' own, through tools/time-limit (they take xvfbStartLimit too; tools/watch the
// grace, the window's and build-messages' limits above).
inline const Limit underWineLimit = scaled(Limit{60'000});     // anything of the program under Wine
inline const Limit windowFollowerLimit = scaled(Limit{5'000}); // gallery_window to be ready

} // namespace harness
