// Draws the program's picture in a private X server and sets it beside the gallery as it should
// be: which elements differ (named, with their wrong pixels counted and boxed in image
// coordinates), how the GL calls depart from the gallery's (an element added, missing or moved,
// a vertex, mode or state call changed), every GL error the frame raises, and what OpenGL dropped
// or refused without a word, each with the line of the source it comes from. It writes one PNG
// of three panels: expected, drawn and the difference, wrong pixels marked by kind. A program
// that dies, never finishes a frame or never shows one is answered too: with the signal and
// where it struck, where the program was stuck, or what stopped the frame.
//   gallery_compare [--screenshot DRAWN.png] PROGRAM DIFFERENCE.png
// PROGRAM is a tavrilon built with debug information, so that the trace can name source lines.
// --screenshot also writes the drawn picture alone (the watch mode of script/run writes it when
// there is no display to show the window on).
// Status 0 when the picture and the calls are the gallery's and no GL error is raised, 1 when
// something differs (the program's death and an endless frame included), 2 when the program
// could not be looked at. How the program ended after q is noted, not judged. The difference
// picture (and the drawn one) is removed first and written again only when the window showed a
// picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"
#include "described_frame.h"
#include "dropped_calls.h"
#include "expected_picture.h"
#include "observer.h"
#include "picture_difference.h"
#include "program_end.h"
#include "time_limits.h"
#include "time_scale.h"
#include "x_window.h"

namespace {

// The program draws all the time: a picture unchanged this long is the one it draws. A window
// that stays black is looked at as long as harness::XConnection::blankLongEnough says instead,
// time for a first frame however loaded the machine. Not a limit: not on the time scale.
constexpr std::chrono::milliseconds settleTime{300};
// How many distinct GL errors are spelled out; the rest are counted.
constexpr std::size_t reportedErrors = 5;

// " from scene/gallery.cpp line 98", or " (its source line is not known)".
std::string fromSource(const trace::Call& call)
{
    return !call.source.empty() ? " from " + call.source : " (its source line is not known)";
}

// " from scene/gallery.cpp line 98", or nothing where the line is not known.
std::string sourceOf(const trace::Call& call)
{
    return call.source.empty() ? std::string() : " from " + call.source;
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
bool reportPicture(const harness::Frame& seen, const std::string& blank,
                   const std::vector<std::string>& whatStopped, const std::string& picturePath)
{
    const expected::Picture picture;
    const harness::PictureDifference difference =
        harness::comparePicture(seen, picture.everyPixel(seen));
    const bool written =
        harness::writePng(harness::differencePicture(seen, difference), picturePath);
    if (difference.empty()) {
        std::cout << "picture: the gallery's (every pixel as GL's rules allow)\n";
    } else if (seen.whiteCount() == 0) {
        std::cout << "picture: " << blank << ": no frame reached it, or every frame drew nothing";
        if (whatStopped.empty()) {
            std::cout << "; the trace shows nothing that stops a frame\n";
        } else {
            std::cout << ". What stopped the frames:\n";
            for (const std::string& why : whatStopped) {
                std::cout << "  " << why << "\n";
            }
        }
    } else {
        std::cout << "picture: " << difference.elements.size()
                  << (difference.elements.size() == 1 ? " element differs" : " elements differ")
                  << " (boxes in image coordinates: x from the left, y from the top)\n"
                  << harness::describeElements(difference, "  ");
    }
    std::cout << "  " << (written ? "saved to " : "could not save ") << picturePath << ": "
              << harness::differenceLegend() << "\n";
    return difference.empty();
}

// Reports how the first frame departs from the gallery's calls, batch by batch (an element
// added, missing or moved is named as such, a changed one by its vertex, mode or state call),
// each with the source line that made the call; true when it does not.
bool reportCalls(const trace::Frames& frames)
{
    if (frames.frames.empty()) {
        std::cout << "GL calls: no frame (glClear ... glFlush) in the trace\n";
        return false;
    }
    const std::vector<trace::Departure> departures = trace::departures(frames.frames.front());
    if (departures.empty()) {
        std::cout << "GL calls: the gallery's, call for call\n";
        return true;
    }
    std::cout << "GL calls: the first frame departs from the gallery's description:\n";
    for (const trace::Departure& departure : departures) {
        std::string from = departure.seen ? fromSource(*departure.seen) : "";
        if (!from.empty()) {
            from.erase(0, 1); // the space that fromSource starts with
        }
        std::cout << "  " << trace::describe(departure, from) << "\n";
    }
    return false;
}

// Reports the GL errors that replaying the trace raised up to the end of the first frame, each
// with the call that raised it and its source line; true when there is none.
bool reportErrors(const harness::Observation& run)
{
    if (run.failedReplay) {
        std::cout << "GL errors: not known, since the replay of the trace failed: "
                  << harness::withoutTracerLines(harness::describe(*run.failedReplay)) << "\n";
        return false;
    }
    std::map<long, const trace::Call*> byNumber;
    for (const trace::Call& call : run.calls) {
        byNumber[call.number] = &call;
    }
    const std::vector<harness::GlError>& errors = *run.glErrors;
    if (errors.empty()) {
        std::cout << "GL errors: none\n";
        return true;
    }
    std::cout << "GL errors: " << errors.size() << " up to the end of the first frame"
              << (errors.size() > reportedErrors
                      ? ", the first " + std::to_string(reportedErrors) + " of them:\n"
                      : "\n");
    for (std::size_t i = 0; i < errors.size() && i < reportedErrors; ++i) {
        const auto call = byNumber.find(errors[i].call);
        std::cout << "  " << errors[i].error << " raised by "
                  << (call != byNumber.end() ? call->second->text + fromSource(*call->second)
                                             : "call " + std::to_string(errors[i].call))
                  << "\n";
    }
    return false;
}

// Reports what OpenGL did with the calls without drawing them or without a word, but for what
// the picture's report has said already; true when there is nothing to say.
bool reportDropped(const std::vector<std::string>& sentences,
                   const std::vector<std::string>& saidAlready)
{
    std::vector<std::string> unsaid;
    for (const std::string& sentence : sentences) {
        if (std::find(saidAlready.begin(), saidAlready.end(), sentence) == saidAlready.end()) {
            unsaid.push_back(sentence);
        }
    }
    if (!unsaid.empty()) {
        std::cout << "what OpenGL did with the calls:\n";
        for (const std::string& sentence : unsaid) {
            std::cout << "  " << sentence << "\n";
        }
    }
    return sentences.empty();
}

// Says how the program ended where that is not the plain end on q: its death with the signal and
// where it struck, or where it was stuck when q did not end it. True when it simply ended on q.
bool reportEnd(const harness::Observation& run, const trace::Frames& frames, bool traceRead)
{
    if (!run.died.empty()) {
        std::cout << run.died << "\n";
        return false;
    }
    if (run.stuck && !run.windowShown) {
        std::cout << "the program showed no window titled \"" << harness::demoTitle << "\" in "
                  << harness::describeLimit(harness::defaultTimeout) << ". It was\n"
                  << harness::describe(*run.stuck, "  ") << "\nand has been ended from outside.\n";
        return false;
    }
    if (run.stuck) {
        const bool finished = !traceRead || anyFrameFinished(frames);
        std::cout << (finished ? "the program did not end on q, and worked on for "
                               : "the first frame never finished: the program did not end on q, "
                                 "and worked on for ")
                  << std::chrono::duration<double>(harness::quitWork).count()
                  << " s of processor time"
                  << (finished ? "" : "; its trace holds no finished frame") << ". It was\n"
                  << harness::describe(*run.stuck, "  ") << "\nand has been ended from outside.\n";
        return false;
    }
    // How the program ends after q is said, not judged: the key tests judge it, and softpipe in
    // Mesa 25 crashes in its own clean-up at every exit, which says nothing of the drawing.
    if (run.exit && (!run.exit->exited || run.exit->status != 0)) {
        std::cout << "note: the program ended with " << harness::describe(*run.exit)
                  << " after q\n";
    }
    return true;
}

// A first frame that was cut off (the program died in it, or is stuck in it) is not compared
// call for call: all that would follow its last call would count as missing. Says where it was
// cut off instead, and returns true; false when the first frame got to its end.
bool firstFrameCut(const harness::Observation& run, const trace::Frames& frames)
{
    const bool cut = !frames.frames.empty() && frames.frames.front().back().name != "glFlush";
    if ((run.died.empty() && !run.stuck) || !cut) {
        return false;
    }
    const std::vector<trace::Call>& first = frames.frames.front();
    std::cout << "GL calls: the first frame " << (run.died.empty() ? "never got" : "did not get")
              << " to its end; its last call is " << first.back().text << sourceOf(first.back())
              << ", call " << first.size() << " of the frame\n";
    return true;
}

int compare(const std::string& program, const std::string& picturePath,
            const std::string& screenshotPath)
{
    // No picture of an earlier run is left to be taken for this one's.
    std::remove(picturePath.c_str());
    if (!screenshotPath.empty()) {
        std::remove(screenshotPath.c_str());
    }
    // The program under apitrace in a private X server, every GL call recorded with the stack
    // that made it, until its picture has settled: the first frame that is the gallery, or the
    // one it has kept drawing for settleTime; then ended with q, or from outside.
    const expected::Picture gallery;
    harness::RunPlan plan;
    plan.program = program;
    plan.traced = true;
    plan.wanted = [&gallery](const harness::Frame& frame) {
        return harness::matchesAll(frame, gallery.everyPixel(frame));
    };
    plan.settleTime = settleTime;
    plan.patience = harness::galleryStepLimit;
    // Only the first frame is compared: a run that shows its picture is read no further than
    // one that does not.
    plan.callsRead = harness::unshownCallsRead;
    plan.replayErrors = true;
    harness::XConnection x; // to a private X server; DISPLAY names it from here on
    const harness::Observation run = harness::observeProgram(x, plan);
    // The last frame of a dying window says nothing.
    const std::optional<harness::Frame> picture =
        run.died.empty() ? run.picture : std::optional<harness::Frame>();

    const trace::Frames frames = trace::splitFrames(run.calls);
    const bool traceRead = !run.calls.empty();
    // What OpenGL dropped or refused in the first frame, and what of it stops a frame from
    // reaching the window: a batch left open at its end, a back buffer that is never shown.
    std::vector<std::string> sentences;
    std::vector<std::string> whatStopped;
    if (!frames.frames.empty()) {
        for (const trace::Dropped& each : trace::droppedCalls(frames.frames.front(), sourceOf)) {
            sentences.push_back(each.sentence);
            if (each.stopsTheFrame) {
                whatStopped.push_back(each.sentence);
            }
        }
    }
    if (const auto unswapped = trace::neverSwapped(run.calls, sourceOf)) {
        const std::string modeLine = displayModeLine(run.calls[unswapped->call].source);
        sentences.push_back(
            unswapped->sentence +
            (modeLine.empty() ? "" : " The display mode is set at " + modeLine + "."));
        whatStopped.push_back(sentences.back());
    }
    if (run.stuck && !anyFrameFinished(frames)) {
        whatStopped.insert(whatStopped.begin(), "the first frame never finished (see above).");
    }
    const bool black = picture && picture->whiteCount() == 0;

    bool same = reportEnd(run, frames, traceRead);
    if (picture) {
        same = reportPicture(*picture, run.blank, whatStopped, picturePath) && same;
        if (!screenshotPath.empty()) {
            const bool written = harness::writePng(*picture, screenshotPath);
            std::cout << "  the drawn picture alone "
                      << (written ? "saved to " : "could not be saved to ") << screenshotPath
                      << "\n";
        }
    } else {
        std::cout << "picture: none, since the window showed none; no difference picture is "
                     "written ("
                  << picturePath << " is removed)\n";
        same = false;
    }
    if (!traceRead) {
        std::cout << "GL calls: the trace holds none"
                  << (run.unreadable
                          ? " that can be read (" + harness::describe(*run.unreadable) + ")"
                          : "")
                  << (run.died.empty() ? "" : ": the program died before apitrace wrote it out")
                  << "\n";
        same = false;
    } else if (firstFrameCut(run, frames)) {
        same = false;
    } else {
        same = reportCalls(frames) && same;
        // A frame that never finished has no end to replay up to, and a replay of a crash
        // crashes the replay.
        if (!run.died.empty()) {
            std::cout << "GL errors: not looked for, since a replay of the trace would end in the "
                         "same crash\n";
        } else if (run.glErrors || run.failedReplay) {
            same = reportErrors(run) && same;
        }
        same = reportDropped(sentences, black ? whatStopped : std::vector<std::string>{}) && same;
    }
    std::cout << (same ? "unchanged: the picture and the GL calls are the gallery's\n"
                       : "changed: see above\n");
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string screenshotPath;
    if (arguments.size() >= 2 && arguments[0] == "--screenshot") {
        screenshotPath = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2) {
        std::cerr << "usage: " << argv[0] << " [--screenshot DRAWN.png] PROGRAM DIFFERENCE.png\n";
        return 2;
    }
    try {
        return compare(arguments[0], arguments[1], screenshotPath);
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 2;
    }
}
