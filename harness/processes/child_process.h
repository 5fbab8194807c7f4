// A child process with its output streams captured: the program under test, or any program that
// the harness runs beside it (eu-stack, apitrace's dump, a benchmark's baseline).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace harness {

// How a child process ended: its exit status, or the signal that killed it.
struct ExitResult {
    bool exited = false; // true: ended by exit or return from main
    int status = -1;     // exit status when exited, else the signal number
};

// "exit status 1", or "killed by signal 11 (SIGSEGV, ...)".
std::string describe(const ExitResult& result);

struct ChildOptions {
    // Arguments after the program's name. -geometry +0+0 puts the window at the origin; with
    // no window manager it would otherwise hang one pixel off screen.
    std::vector<std::string> arguments = {"-geometry", "+0+0"};
    // Commands put in front of the program, e.g. {"apitrace", "trace", "-o", FILE}.
    std::vector<std::string> wrapper;
    // Overrides DISPLAY for the child when set (e.g. to a display that does not exist).
    std::optional<std::string> display;
    // Variables set for the child on top of this process's environment, as NAME and value
    // (e.g. LD_PRELOAD, to load a library into the program).
    std::vector<std::pair<std::string, std::string>> environment;
};

// Starts the tavrilon binary (or another program, for the benchmarks' baselines) with stdin
// from /dev/null and stdout and stderr captured in files. The child leads a process group of
// its own, so that ending it also ends what it started (a wrapper's program, Wine's processes).
// The destructor kills a child that is still running; the child also dies with the test binary.
class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options = {});
    ChildProcess(const std::string& program, const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The program started (after any wrapper), as it was named.
    const std::string& program() const { return program_; }
    // The program's own process: the child, or, with a wrapper, the process that the wrapper
    // started (apitrace runs the program as a child of its own); -1 if there is none.
    pid_t programPid() const;

    // The processor time (user and system) that the main thread of the program's own process
    // has used so far; zero if it cannot be read (the program has ended, or not started yet). A
    // measure of how far a program has got that a loaded machine does not cut short: there it
    // gets less of it per second.
    std::chrono::milliseconds processorTime() const;

    // Waits for the child to end, up to the timeout, or until the program has used `work` of
    // processor time meanwhile: one that keeps working where it should be ending is stuck (in a
    // frame that never finishes, say). nullopt if it is still running then.
    std::optional<ExitResult> waitForExitWithin(std::chrono::milliseconds work,
                                                std::chrono::milliseconds timeout);

    // Whether the child is still running (it is reaped here if it has ended).
    bool running();

    // Waits up to timeout for the child to end; nullopt if it is still running then (a wait
    // that has run out, harness/processes/waits.h, unless the timeout is 0: a look).
    std::optional<ExitResult> waitForExit(std::chrono::milliseconds timeout);

    // Ends a child that is still running with SIGKILL and reaps it. The destructor does this
    // too, and first reports a problem (harness/processes/problems.h) if the child ended by itself
    // without its driver having seen it end (through running(), waitForExit() or an earlier
    // kill()).
    void kill();

    // What the child has written so far.
    std::string standardOutput() const;
    std::string standardError() const;

private:
    void start(const std::string& program, const ChildOptions& options);

    // Reaps the child if it ends within the timeout, without counting as the test seeing it.
    std::optional<ExitResult> reap(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    std::string program_;
    bool wrapped_ = false;
    mutable pid_t programPid_ = -1; // found once, for a wrapped program
    std::optional<ExitResult> result_;
    bool endNoticed_ = false;
    std::string outputDirectory_;
    std::string name_; // the program as a wait for its end names it: "tavrilon (run by apitrace)"
};

// The program under test: the tavrilon binary built with the tests, or the command named by
// the environment variable TAVRILON_TEST_PROGRAM when it is set, e.g. a script that runs the
// Windows build under Wine (tools/windows-check).
const char* demoBinary();

// The tavrilon binary built with the tests, whichever program is under test.
const char* builtBinary();

} // namespace harness
