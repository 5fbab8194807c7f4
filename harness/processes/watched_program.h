// What the waits of an X connection ask of the program whose window they watch
// (XConnection::watch): whether it has ended, what has become of it, and when a window of it
// that shows nothing (every pixel black) has been looked at long enough to be given up on.
#pragma once

#include <chrono>
#include <string>

namespace harness {

class ChildProcess;

// How long a window that shows nothing is looked at before a wait gives up on it, as a settled
// picture like any other (no frame reaches it, or every frame is empty): blankWindowPatience at
// least, and until the watched program's main thread has had, meanwhile, processor time enough
// for several first frames: blankWindowWork, or blankWindowWorkPerStart times what it had used
// by the time the window went black (starting, and showing its window), if that is more. A first
// frame costs a sixth of the start on a real processor (10 ms against 60 ms here), and up to the
// whole start where the processor is emulated (qemu-user, where LLVM compiling llvmpipe's
// shaders is slow). A loaded machine gives a program less processor time a second, and the wait
// is longer there; a program whose frames never reach the window, or that is stuck in its
// first, has its share within a second on a quiet machine. With no program watched, a black
// window is waited on to the timeout.
constexpr std::chrono::milliseconds blankWindowPatience{1000};
constexpr std::chrono::milliseconds blankWindowWork{500};
constexpr int blankWindowWorkPerStart = 4;
// How long the window of a program known to show nothing is looked at: every window test fails
// so then, and each need not wait to find it out again.
constexpr std::chrono::milliseconds blankWindowKnownPatience{300};

// When a window began to show nothing, and how much processor time the watched program had used
// by then.
struct BlankSince {
    std::chrono::steady_clock::time_point when;
    std::chrono::milliseconds work{0};
};

// Tells this process's waits that the program at this path (as ChildProcess::program() names it)
// shows nothing, as a look before them found: a test run's first one, say. A wait that finds it
// so learns it too, for the process's later waits.
void knowShowsNothing(const std::string& program);

// Whether the program has ended (it is reaped then, and its end counts as seen); false for
// nullptr, no program watched.
bool programEnded(ChildProcess* program);
// What has become of the program, for the message of a wait that failed: how it ended
// (harness/processes/program_end.h), or, while it runs, where its main thread is. Empty for
// nullptr.
std::string programState(ChildProcess* program);

// A window of the program black from now on, and whether one black since then has been looked
// at long enough to be given up on (above); never for nullptr.
BlankSince blankFromNow(const ChildProcess* program);
bool blankLongEnough(const ChildProcess* program, const BlankSince& since);
// "the window stayed black for 1.2 s, in which the program used 1.0 s of processor time".
std::string describeBlank(const ChildProcess* program, const BlankSince& since);

} // namespace harness
