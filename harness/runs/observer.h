// One run of the program, watched from its start to its end: started on the test X server (under
// apitrace where asked), its window's picture taken once drawn, driven step by step or by a
// script, ended with q, a close or a signal (from outside where that does not end it), and what
// was seen handed back in one plain record.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "call_listing.h"
#include "child_process.h"
#include "image.h"
#include "program_end.h"
#include "time_limits.h"
#include "trace_file.h"
#include "x_window.h"

namespace harness {

// How many calls are read of the trace of a program that is stuck or shows nothing: its first
// frames and many more, but not the millions that an endless loop of glVertex calls leaves, or
// frames refused as fast as the processor can refuse them.
constexpr long unshownCallsRead = 20000;

// What a caller does with the window between its drawn picture and the q that ends the run.
// Returns an empty string, or why it could not go on.
using WindowScript = std::function<std::string(XConnection&, Window)>;

// How one run is made and watched.
struct RunPlan {
    // The program under test (harness::demoBinary), or another one.
    std::string program = demoBinary();
    // Its arguments: -geometry +0+0 (ChildOptions'), and any a caller adds after it (a -geometry
    // of their own wins).
    std::vector<std::string> arguments = ChildOptions{}.arguments;
    // The display it is started on, where not the test X server's (ChildOptions').
    std::optional<std::string> display;
    // Variables set for it (ChildOptions').
    std::vector<std::pair<std::string, std::string>> environment;
    // Under `apitrace trace --api gl`, each call recorded with the stack that made it, so that
    // the calls read back name the line of the program's source.
    bool traced = false;
    // The picture taken: the first drawn frame that `wanted` accepts (empty: any), or one that
    // has stayed unchanged for settleTime; a window that stays black is given up on as
    // XConnection::blankLongEnough says, and its black picture taken.
    std::function<bool(const Image&)> wanted;
    std::chrono::milliseconds settleTime{0};
    // How long the wait for the picture, the wait for the end on q and each helper that reads
    // the trace may take.
    std::chrono::milliseconds patience = defaultTimeout;
    // How long the wait for the window may take.
    std::chrono::milliseconds windowPatience = defaultTimeout;
    // Run once a drawn picture has been taken, before q.
    WindowScript script;
    // How many calls of the trace are read, -1 for all of them. A run whose window showed no
    // drawn picture, or that q did not end, is read no further than unshownCallsRead.
    long callsRead = -1;
    // Whether the trace is replayed for the GL errors of its first frame.
    bool replayErrors = false;
};

// A helper reading the trace (apitrace dump, glretrace) that did not end well.
struct HelperFailure {
    std::string program;
    std::optional<ExitResult> end; // nullopt: still running at its limit, and killed
    std::chrono::milliseconds limit{0};
    std::string standardError;
};

// "apitrace ended with exit status 1: ...", or "glretrace did not finish in 10 s (...)".
std::string describe(const HelperFailure& failure);

// A GL error that a replay of the trace raised.
struct GlError {
    long call = -1;    // the number in the trace of the call that raised it
    std::string error; // e.g. GL_INVALID_OPERATION
};

// What one run showed.
struct Observation {
    // The window.
    bool windowShown = false;
    std::string windowMissing;    // where none was shown in time: what had become of the program
                                  // then, as XConnection::watchedProgramState says it
    std::optional<Image> picture; // what the window showed, as RunPlan says it is taken; nullopt
                                  // if no picture could be taken
    std::string blank;            // where no drawn picture was taken: "the window stayed black
                                  // for ..., in which the program used ... of processor time"
    std::string scriptFailure;    // what RunPlan::script said

    // The end.
    bool endedBeforeQ = false;        // it ended by itself before q was pressed
    std::optional<ExitResult> exit;   // how it ended; nullopt where it had to be killed
    std::string died;                 // how it ended by itself (describeEnd): before q, or of a
                                      // signal that apitrace caught after q came to a window
                                      // still black; empty otherwise
    std::optional<Whereabouts> stuck; // where it was when q did not end it (or no window came)
    std::string standardError;        // what it, and apitrace, wrote on standard error
    std::string standardOutput;       // what it wrote on standard output

    // The trace, where the run was traced.
    std::string listing;                     // `apitrace dump` of it, with backtraces
    std::vector<trace::Call> calls;          // the listing's calls, each with its source line
    std::optional<HelperFailure> unreadable; // why it could not be dumped
    // The GL errors that a replay raises up to the end of the first frame, where they were looked
    // for: not when the program died (the replay would die the same way), nor when it was stuck
    // and its first frame has no end. failedReplay says why they are not known.
    std::optional<std::vector<GlError>> glErrors;
    std::optional<HelperFailure> failedReplay;

    // Whether the picture has anything drawn in it.
    bool drawn() const { return picture && picture->whiteCount() > 0; }
};

// How a run is ended: what the program is asked to end with.
enum class Ending {
    quitKey,       // q, pressed in its window
    windowClose,   // a window manager's close of its window
    interrupt,     // SIGINT to its own process
    askedByCaller, // nothing more: the caller has asked it to end (a key, a close sent through
                   // x()), and its end is only waited for
};

// One run of the program, driven a step at a time: started as the plan says on the X server that
// `x` is connected to, its window and picture waited for, driven freely through x() and window()
// in between, then ended; end() hands back what was seen. While it runs, a program that dies
// ends every wait of `x` at once. A run not ended is killed when it goes.
class ObservedRun {
public:
    ObservedRun(XConnection& x, RunPlan plan);
    ~ObservedRun();
    ObservedRun(const ObservedRun&) = delete;
    ObservedRun& operator=(const ObservedRun&) = delete;

    // Waits for the window, for the plan's windowPatience; nullopt where none was shown, and
    // seen().windowMissing says what had become of the program.
    std::optional<Window> waitForWindow();
    // Takes the window's picture as the plan says (wanted, settleTime, patience), once the window
    // is found; nullopt where none could be taken, and seen().blank says why none was drawn.
    std::optional<Image> waitForPicture();

    XConnection& x() { return x_; }
    // The window found, 0 before it is.
    Window window() const { return window_.value_or(0); }
    // The program's process, as it runs (with its wrapper, where traced).
    ChildProcess& program() { return *program_; }
    // What has been seen so far.
    const Observation& seen() const { return seen_; }

    // Ends the run as asked and waits for the end: a program that does not end is looked at,
    // where its main thread is, then interrupted (on which apitrace writes its trace out) and
    // killed if it is still there; one that has died already is counted as ended before q,
    // unless its caller had asked it to end. The trace is read whatever became of the
    // program: its calls say why a window stays black. The run is over after it, program() still
    // says what it wrote; its files are removed when the run goes.
    Observation end(Ending how = Ending::quitKey);

private:
    void endProgram(Ending how);

    XConnection& x_;
    RunPlan plan_;
    TraceFile traceFile_;
    std::optional<ChildProcess> program_;
    std::optional<Window> window_;
    Observation seen_;
};

// Runs the program once as the plan says (ObservedRun): waits for its window and its picture,
// runs the script on a drawn picture, and ends it with q. Every file of the run is removed
// before it returns.
Observation observeProgram(XConnection& x, const RunPlan& plan);

} // namespace harness
