// Tracing the program with apitrace while a script drives it, and reading the trace back.
#include "traced_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <X11/keysym.h>

#include "dropped_calls.h"
#include "program_end.h"
#include "time_scale.h"

namespace trace {

namespace {

// How much processor time the program may use after q without ending: it ends in a tenth of a
// second of it, its trace written out. One that has used this much and goes on is stuck, in a
// frame that never finishes most likely. A loaded machine gives it less processor time a
// second, and the wait is longer there, up to the harness's timeout. On the time scale all the
// same: an emulated processor (qemu-user) takes many times the processor time for the same work.
const std::chrono::milliseconds quitWork = harness::scaled(std::chrono::seconds{1});
// How long apitrace may take to write its trace out once a stuck program is interrupted: 2 s on
// a fast machine, on the time scale.
const std::chrono::milliseconds flushPatience = harness::scaled(std::chrono::seconds{2});
// How many calls are read of the trace of a program that is stuck or shows nothing: its first
// frames and many more, but not the millions that an endless loop of glVertex calls leaves, or
// frames refused as fast as the processor can refuse them. A run that shows its frames is read
// whole: its frames follow the window's.
constexpr long unshownCalls = 20000;

// Prints the trace one call a line, numbered, each call followed by its backtrace (the first
// `calls` calls only, where that is not -1).
std::string dumpTrace(const std::string& path, long calls, std::string& failure)
{
    harness::DemoOptions options;
    options.arguments = {"dump", "--call-nos=yes", "--arg-names=no", "--color=never", path};
    if (calls >= 0) {
        options.arguments.insert(options.arguments.end() - 1, "--calls=0-" + std::to_string(calls));
    }
    harness::DemoProcess dump("apitrace", options);
    const auto ended = dump.waitForExit(harness::defaultTimeout);
    if (!ended || !ended->exited || ended->status != 0) {
        failure = "apitrace dump failed (" +
                  (ended ? harness::describe(*ended) : std::string("still running")) +
                  "): " + dump.standardError();
        return {};
    }
    return dump.standardOutput();
}

// Whether the calls hold a frame that got to its end.
bool anyFrameFinished(const std::vector<Call>& calls)
{
    for (const std::vector<Call>& frame : splitFrames(calls).frames) {
        if (frame.back().name == "glFlush") {
            return true;
        }
    }
    return false;
}

} // namespace

harness::XConnection& testConnection()
{
    static harness::XConnection connection;
    return connection;
}

TracedRun traceRun(const KeyScript& script)
{
    TracedRun run;
    harness::TraceFile file;
    std::string traced; // what apitrace and the program wrote on standard error
    std::string stuck;  // where the program was when q did not end it
    harness::XConnection& x = testConnection();
    {
        // Every GL and GLX call with the stack that made it, so that a failure can name the
        // line of the program's source.
        setenv("APITRACE_BACKTRACE", "gl*", 1);
        harness::DemoOptions options;
        options.wrapper = {"apitrace", "trace", "--api", "gl", "-o", file.path()};
        harness::DemoProcess demo(options);
        unsetenv("APITRACE_BACKTRACE");
        // A program that dies ends every wait at once.
        x.watch(&demo);
        struct Unwatch {
            harness::XConnection& x;
            ~Unwatch() { x.watch(nullptr); }
        } unwatch{x};

        const auto window = x.waitForWindow();
        if (!window) {
            run.failure = "no window titled \"" + std::string(harness::demoTitle) +
                          "\" appeared: " + x.watchedProgramState();
            return run;
        }
        // A program that shows nothing is still traced: its calls say more than its pixels.
        const harness::BlankSince blank = x.blankFromNow();
        if (!x.waitForDrawnFrame(*window)) {
            if (x.watchedProgramEnded()) {
                run.failure =
                    "the traced program ended before it drew anything: " + x.watchedProgramState();
                return run;
            }
            run.showedNothing =
                x.describeBlank(blank) + ": no frame reached it, or every frame drew nothing";
        } else {
            run.failure = script(x, *window);
        }
        if (x.watchedProgramEnded()) {
            run.failure = "the traced program ended during the test: " + x.watchedProgramState();
            return run;
        }
        x.watch(nullptr); // from here on it is meant to end

        // End the program itself with q: a signal to the apitrace wrapper could lose the trace
        // and would leave the program running, since apitrace runs it as a child process.
        x.pressKey(*window, XK_q);
        auto ended = demo.waitForExitWithin(quitWork, harness::defaultTimeout);
        if (!ended) {
            // Stuck: where it is, then an interrupt, on which apitrace writes its trace out. One
            // that ended while its stack was being read was only slow to end.
            const harness::Whereabouts where = harness::whereIs(demo.programPid());
            ended = demo.waitForExit(std::chrono::milliseconds{0});
            if (!ended) {
                stuck = describe(where, "  ");
                if (demo.programPid() > 0) {
                    kill(demo.programPid(), SIGINT);
                }
                ended = demo.waitForExit(flushPatience);
                if (!ended) {
                    demo.kill();
                }
            }
        }
        if (ended) {
            run.exit = *ended;
        }
        traced = demo.standardError();
    }
    if (!run.failure.empty()) {
        return run;
    }
    const bool shown = stuck.empty() && run.showedNothing.empty();
    run.listing = dumpTrace(file.path(), shown ? -1 : unshownCalls, run.failure);
    run.calls = parseTracedListing(run.listing, harness::sourceDirectory());
    if (!shown) {
        // The dump stops at a number of calls, most likely inside a frame: that frame is left
        // out, unless no frame got to its end at all.
        const auto lastFlush =
            std::find_if(run.calls.rbegin(), run.calls.rend(),
                         [](const Call& call) { return call.name == "glFlush"; });
        if (lastFlush != run.calls.rend()) {
            run.calls.erase(lastFlush.base(), run.calls.end());
        }
    }
    if (!stuck.empty()) {
        run.failure = (anyFrameFinished(run.calls)
                           ? "the traced program did not end on q, and worked on for "
                           : "the first frame never finished: the traced program did not end on "
                             "q, and worked on for ") +
                      std::to_string(quitWork.count()) + " ms of processor time. It was\n" + stuck +
                      "\nand has been ended from outside.";
        const Frames frames = splitFrames(run.calls);
        if (!frames.frames.empty()) {
            const Call& last = frames.frames.front().back();
            run.failure += " Its first frame's last call: " + last.text + madeAt(last) + ".";
        }
        return run;
    }
    if (run.failure.empty() && run.calls.empty()) {
        run.failure = "the trace holds no call";
        // apitrace writes the end of its trace as the program's libraries are unloaded; a
        // program that a sanitizer's report ends at exit never gets there.
        if (!run.exit.exited || run.exit.status != 0) {
            run.failure += " (the program ended with " + harness::describe(run.exit) +
                           ", before apitrace wrote the rest of its trace): " +
                           harness::describeEnd(run.exit, traced);
        }
    }
    return run;
}

std::string madeAt(const Call& call)
{
    return call.source.empty() ? std::string() : " from " + call.source;
}

std::string describeMismatch(const Mismatch& mismatch, std::size_t frameNumber,
                             const std::vector<Call>& frame)
{
    std::string text = describe(mismatch, frameNumber);
    if (mismatch.position <= frame.size()) {
        text += madeAt(frame[mismatch.position - 1]);
    }
    return text + describeDropped(frame);
}

std::string describeDropped(const std::vector<Call>& frame)
{
    std::string text;
    for (const Dropped& dropped : droppedCalls(frame, madeAt)) {
        text += "\n  " + dropped.sentence;
    }
    return text;
}

std::string describeDeparture(const Mismatch& mismatch, std::size_t frameNumber,
                              const std::vector<Call>& reference, const std::vector<Call>& frame,
                              std::size_t referenceNumber)
{
    const auto side = [&](const std::vector<Call>& calls, std::size_t number) {
        const std::size_t at = mismatch.position - 1;
        return "frame " + std::to_string(number) + " has " +
               (at < calls.size() ? calls[at].text + " (dump line " +
                                        std::to_string(calls[at].line) + ")" + madeAt(calls[at])
                                  : std::string("(end of frame)"));
    };
    return "frame " + std::to_string(frameNumber) + " departs from frame " +
           std::to_string(referenceNumber) + " at its call " + std::to_string(mismatch.position) +
           ":\n  " + side(reference, referenceNumber) + "\n  " + side(frame, frameNumber);
}

} // namespace trace
