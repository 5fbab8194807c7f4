// Tracing the program with apitrace while a script drives it, and reading the trace back.
#include "traced_run.h"

#include <algorithm>

#include "dropped_calls.h"
#include "observer.h"
#include "program_end.h"

namespace trace {

harness::XConnection& testConnection()
{
    static harness::XConnection connection;
    return connection;
}

TracedRun traceRun(const KeyScript& script)
{
    // A run that shows its frames is read whole, as RunPlan::callsRead is by default: the tests
    // follow its frames with the window's.
    harness::RunPlan plan;
    plan.traced = true;
    plan.script = script;
    const harness::Observation seen = harness::observeProgram(testConnection(), plan);
    TracedRun run;
    if (!seen.windowShown) {
        run.failure = "no window titled \"" + std::string(harness::demoTitle) +
                      "\" appeared: " + seen.windowMissing;
        return run;
    }
    if (seen.endedBeforeQ) {
        // The script runs once the window shows a drawn frame.
        run.failure = (seen.drawn() ? "the traced program ended during the test: "
                                    : "the traced program ended before it drew anything: ") +
                      seen.died;
        return run;
    }
    // A program that shows nothing is still traced: its calls say more than its pixels.
    if (!seen.drawn()) {
        run.showedNothing = seen.blank + ": no frame reached it, or every frame drew nothing";
    }
    if (seen.exit) {
        run.exit = *seen.exit;
    }
    if (!seen.scriptFailure.empty()) {
        run.failure = seen.scriptFailure;
        return run;
    }
    if (seen.unreadable) {
        run.failure = "apitrace dump failed (" +
                      (seen.unreadable->end ? harness::describe(*seen.unreadable->end)
                                            : std::string("still running")) +
                      "): " + seen.unreadable->standardError;
    }
    run.listing = seen.listing;
    run.calls = seen.calls;
    if (seen.stuck || !seen.drawn()) {
        // The dump stops at a number of calls, most likely inside a frame: that frame is left
        // out, unless no frame got to its end at all.
        const auto lastFlush =
            std::find_if(run.calls.rbegin(), run.calls.rend(),
                         [](const Call& call) { return call.name == "glFlush"; });
        if (lastFlush != run.calls.rend()) {
            run.calls.erase(lastFlush.base(), run.calls.end());
        }
    }
    if (seen.stuck) {
        const Frames frames = splitFrames(run.calls);
        const bool anyFrameFinished = std::any_of(
            frames.frames.begin(), frames.frames.end(),
            [](const std::vector<Call>& frame) { return frame.back().name == "glFlush"; });
        run.failure =
            (anyFrameFinished ? "the traced program did not end on q, and worked on for "
                              : "the first frame never finished: the traced program did not end on "
                                "q, and worked on for ") +
            std::to_string(harness::quitWork.count()) + " ms of processor time. It was\n" +
            describe(*seen.stuck, "  ") + "\nand has been ended from outside.";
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
                           harness::describeEnd(run.exit, seen.standardError);
        }
    }
    return run;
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

std::string describeMismatchWithFrame(const Mismatch& mismatch, std::size_t frameNumber,
                                      const std::vector<Call>& reference,
                                      const std::vector<Call>& frame, std::size_t referenceNumber)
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
