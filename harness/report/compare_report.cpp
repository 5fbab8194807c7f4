// The report on one run of the program beside the gallery as it should be: the words that
// script/compare prints, and its difference picture.
#include "compare_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"
#include "departure_words.h"
#include "dropped_calls.h"
#include "expected_picture.h"
#include "frame_departures.h"
#include "picture_difference.h"
#include "program_end.h"
#include "time_limits.h"

namespace report {

namespace {

// How many distinct GL errors are spelled out; the rest are counted.
constexpr std::size_t reportedErrors = 5;

// " from scene/gallery.cpp line 98", or " (its source line is not known)".
std::string fromSource(const trace::Call& call)
{
    return !call.source.empty() ? " from " + call.source : " (its source line is not known)";
}

// Whether the trace holds a frame that got to its end (glFlush), and so is not stuck in its first.
bool anyFrameFinished(const trace::Frames& frames)
{
    for (const std::vector<trace::Call>& frame : frames.frames) {
        if (!frame.empty() && frame.back().name == "glFlush") {
            return true;
        }
    }
    return false;
}

// The source file and line that set the display mode, glutInitDisplayMode, found in the file
// whose line created the window: "app/main.cpp line 29", or empty.
std::string displayModeLine(const std::string& windowSource)
{
    const std::string file = windowSource.substr(0, windowSource.find(" line "));
    std::ifstream text(std::string(harness::sourceDirectory()) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        if (line.find("glutInitDisplayMode(") != std::string::npos) {
            return file + " line " + std::to_string(number);
        }
    }
    return {};
}

// Reports the picture against the allowed outcome nearest to it and writes the difference
// picture; true when it is the gallery's. A window that stayed black is said in one line,
// with what stopped its frames.
bool reportPicture(std::ostream& out, const harness::Image& seen, const std::string& blank,
                   const std::vector<std::string>& whatStopped, const std::string& picturePath,
                   const std::vector<harness::PixelCause>& causes)
{
    const expected::Picture picture;
    harness::PictureDifference difference = harness::comparePicture(seen, picture.everyPixel(seen));
    harness::assignCauses(difference, causes);
    const bool written =
        harness::writePng(harness::differencePicture(seen, difference), picturePath);
    if (difference.empty()) {
        out << "picture: the gallery's (every pixel as GL's rules allow)\n";
    } else if (seen.whiteCount() == 0) {
        out << "picture: " << blank << ": no frame reached it, or every frame drew nothing";
        if (whatStopped.empty()) {
            out << "; the trace shows nothing that stops a frame\n";
        } else {
            out << ". What stopped the frames:\n";
            for (const std::string& why : whatStopped) {
                out << "  " << why << "\n";
            }
        }
    } else {
        out << "picture: " << difference.elements.size()
            << (difference.elements.size() == 1 ? " element differs" : " elements differ")
            << " (boxes in image coordinates: x from the left, y from the top)\n"
            << harness::describeElements(difference, "  ");
    }
    out << "  " << (written ? "saved to " : "could not save ") << picturePath << ": "
        << harness::differenceLegend() << "\n";
    return difference.empty();
}

// Reports how the first frame (the second, where no glClear begins it) departs from the gallery's
// calls, batch by batch (an element added, missing or moved is named as such, a changed one by its
// vertex, mode or state call), each with the source line that made the call; true when it does not.
bool reportCalls(std::ostream& out, const trace::Frames& frames)
{
    if (frames.frames.empty()) {
        out << "GL calls: no frame (glClear ... glFlush) in the trace\n";
        return false;
    }
    const std::vector<trace::Departure> departures = trace::departures(frames.frames.front());
    if (departures.empty()) {
        out << "GL calls: the gallery's, call for call\n";
        return true;
    }
    out << "GL calls: " << trace::firstFrameName(frames)
        << " departs from the gallery's description"
        << (frames.firstNumber == 1 ? ""
                                    : " (with no glClear, the first cannot be told from the "
                                      "program's start-up)")
        << ":\n";
    for (const trace::Departure& departure : departures) {
        std::string from = departure.seen ? fromSource(*departure.seen) : "";
        if (!from.empty()) {
            from.erase(0, 1); // the space that fromSource starts with
        }
        out << "  " << trace::describe(departure, from) << "\n";
    }
    return false;
}

// Reports the GL errors that replaying the trace raised up to the end of the frame compared, each
// with the call that raised it and its source line; true when there is none.
bool reportErrors(std::ostream& out, const harness::Observation& run, const trace::Frames& frames)
{
    if (run.failedReplay) {
        out << "GL errors: not known, since the replay of the trace failed: "
            << harness::withoutTracerLines(harness::describe(*run.failedReplay)) << "\n";
        return false;
    }
    std::map<long, const trace::Call*> byNumber;
    for (const trace::Call& call : run.calls) {
        byNumber[call.number] = &call;
    }
    const std::vector<harness::GlError>& errors = *run.glErrors;
    if (errors.empty()) {
        out << "GL errors: none\n";
        return true;
    }
    out << "GL errors: " << errors.size() << " up to the end of " << trace::firstFrameName(frames)
        << (errors.size() > reportedErrors
                ? ", the first " + std::to_string(reportedErrors) + " of them:\n"
                : "\n");
    for (std::size_t i = 0; i < errors.size() && i < reportedErrors; ++i) {
        const auto call = byNumber.find(errors[i].call);
        out << "  " << errors[i].error << " raised by "
            << (call != byNumber.end() ? call->second->text + fromSource(*call->second)
                                       : "call " + std::to_string(errors[i].call))
            << "\n";
    }
    return false;
}

// Reports what OpenGL did with the calls without drawing them or without a word, but for what
// the picture's report has said already; true when there is nothing to say.
bool reportDropped(std::ostream& out, const std::vector<std::string>& sentences,
                   const std::vector<std::string>& saidAlready)
{
    std::vector<std::string> unsaid;
    for (const std::string& sentence : sentences) {
        if (std::find(saidAlready.begin(), saidAlready.end(), sentence) == saidAlready.end()) {
            unsaid.push_back(sentence);
        }
    }
    if (!unsaid.empty()) {
        out << "what OpenGL did with the calls:\n";
        for (const std::string& sentence : unsaid) {
            out << "  " << sentence << "\n";
        }
    }
    return sentences.empty();
}

// Says how the program ended where that is not the plain end on q: its death with the signal and
// where it struck, or where it was stuck when q did not end it. True when it simply ended on q.
bool reportEnd(std::ostream& out, const harness::Observation& run, const trace::Frames& frames,
               bool traceRead)
{
    if (!run.died.empty()) {
        out << run.died << "\n";
        return false;
    }
    if (run.stuck && !run.windowShown) {
        out << "the program showed no window titled \"" << harness::demoTitle << "\" in "
            << harness::describeLimit(harness::defaultTimeout) << ". It was\n"
            << harness::describe(*run.stuck, "  ") << "\nand has been ended from outside.\n";
        return false;
    }
    if (run.stuck) {
        const bool finished = !traceRead || anyFrameFinished(frames);
        out << (finished ? "the program did not end on q, and worked on for "
                         : "the first frame never finished: the program did not end on q, "
                           "and worked on for ")
            << std::chrono::duration<double>(harness::quitWork).count() << " s of processor time"
            << (finished ? "" : "; its trace holds no finished frame") << ". It was\n"
            << harness::describe(*run.stuck, "  ") << "\nand has been ended from outside.\n";
        return false;
    }
    // How the program ends after q is said, not judged: the key tests judge it, and softpipe in
    // Mesa 25 crashes in its own clean-up at every exit, which says nothing of the drawing.
    if (run.exit && (!run.exit->exited || run.exit->status != 0)) {
        out << "note: the program ended with " << harness::describe(*run.exit) << " after q\n";
    }
    return true;
}

// A first frame that was cut off (the program died in it, or is stuck in it) is not compared
// call for call: all that would follow its last call would count as missing. Says where it was
// cut off instead, and returns true; false when the first frame got to its end.
bool firstFrameCut(std::ostream& out, const harness::Observation& run, const trace::Frames& frames)
{
    const bool cut = !frames.frames.empty() && frames.frames.front().back().name != "glFlush";
    if ((run.died.empty() && !run.stuck) || !cut) {
        return false;
    }
    const std::vector<trace::Call>& first = frames.frames.front();
    out << "GL calls: the first frame " << (run.died.empty() ? "never got" : "did not get")
        << " to its end; its last call is " << first.back().text << trace::madeAt(first.back())
        << ", call " << first.size() << " of the frame\n";
    return true;
}

} // namespace

harness::RunPlan comparePlan(const std::string& program)
{
    // The program draws all the time: a picture unchanged this long is the one it draws (not a
    // limit, so not on the time scale). A window that stays black is looked at as long as
    // harness::XConnection::blankLongEnough says instead.
    constexpr std::chrono::milliseconds settleTime{300};
    const auto gallery = std::make_shared<const expected::Picture>();
    harness::RunPlan plan;
    plan.program = program;
    plan.traced = true;
    plan.wanted = [gallery](const harness::Image& frame) {
        return harness::matchesAll(frame, gallery->everyPixel(frame));
    };
    plan.settleTime = settleTime;
    plan.patience = harness::galleryStepLimit;
    // Only the first frame is compared: a run that shows its picture is read no further than
    // one that does not.
    plan.callsRead = harness::unshownCallsRead;
    plan.replayErrors = true;
    return plan;
}

bool reportRun(const harness::Observation& run, const std::string& picturePath,
               const std::string& screenshotPath, std::ostream& out)
{
    // The last frame of a dying window says nothing.
    const std::optional<harness::Image> picture =
        run.died.empty() ? run.picture : std::optional<harness::Image>();

    const trace::Frames frames = trace::splitFrames(run.calls);
    const bool traceRead = !run.calls.empty();
    // What OpenGL dropped or refused in the first frame, and what of it stops a frame from
    // reaching the window: a batch left open at its end, a back buffer that is never shown.
    std::vector<std::string> sentences;
    std::vector<std::string> whatStopped;
    if (!frames.frames.empty()) {
        for (const trace::Dropped& each :
             trace::droppedCalls(frames.frames.front(), trace::madeAt)) {
            sentences.push_back(each.sentence);
            if (each.stopsTheFrame) {
                whatStopped.push_back(each.sentence);
            }
        }
    }
    if (const auto unswapped = trace::neverSwapped(run.calls, trace::madeAt)) {
        const std::string modeLine = displayModeLine(run.calls[unswapped->call].source);
        sentences.push_back(
            unswapped->sentence +
            (modeLine.empty() ? "" : " The display mode is set at " + modeLine + "."));
        whatStopped.push_back(sentences.back());
    }
    // A frame that never finishes never gets to its glFlush: that is said once, as the stuck
    // frame, not again as a flush the program leaves out.
    const bool stuckInFirstFrame = run.stuck && !anyFrameFinished(frames);
    if (const auto unflushed = trace::neverFlushed(run.calls, trace::madeAt);
        unflushed && !stuckInFirstFrame) {
        sentences.push_back(unflushed->sentence);
        whatStopped.push_back(sentences.back());
    }
    if (stuckInFirstFrame) {
        whatStopped.insert(whatStopped.begin(), "the first frame never finished (see above).");
    }
    const bool black = picture && picture->whiteCount() == 0;

    bool same = reportEnd(out, run, frames, traceRead);
    if (picture) {
        // The pixels that a departure of the calls accounts for beyond its own element.
        std::vector<harness::PixelCause> causes;
        for (const trace::Departure& each : frames.frames.empty()
                                                ? std::vector<trace::Departure>{}
                                                : trace::departures(frames.frames.front())) {
            causes.push_back({each.element, trace::pixelCause(each), each.drawnAfter,
                              each.swallowed, each.drawsElsewhere});
        }
        same = reportPicture(out, *picture, run.blank, whatStopped, picturePath, causes) && same;
        if (!screenshotPath.empty()) {
            const bool written = harness::writePng(*picture, screenshotPath);
            out << "  the drawn picture alone "
                << (written ? "saved to " : "could not be saved to ") << screenshotPath << "\n";
        }
    } else {
        out << "picture: none, since the window showed none; no difference picture is "
               "written ("
            << picturePath << " is removed)\n";
        same = false;
    }
    if (!traceRead) {
        out << "GL calls: the trace holds none"
            << (run.unreadable ? " that can be read (" + harness::describe(*run.unreadable) + ")"
                               : "")
            << (run.died.empty() ? "" : ": the program died before apitrace wrote it out") << "\n";
        same = false;
    } else if (firstFrameCut(out, run, frames)) {
        same = false;
    } else {
        same = reportCalls(out, frames) && same;
        // A frame that never finished has no end to replay up to, and a replay of a crash
        // crashes the replay.
        if (!run.died.empty()) {
            out << "GL errors: not looked for, since a replay of the trace would end in the "
                   "same crash\n";
        } else if (run.glErrors || run.failedReplay) {
            same = reportErrors(out, run, frames) && same;
        }
        same =
            reportDropped(out, sentences, black ? whatStopped : std::vector<std::string>{}) && same;
    }
    out << (same ? "unchanged: the picture and the GL calls are the gallery's\n"
                 : "changed: see above\n");
    return same;
}

} // namespace report
