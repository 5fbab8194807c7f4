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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "call_listing.h"
#include "demo_process.h"
#include "described_frame.h"
#include "dropped_calls.h"
#include "expected_picture.h"
#include "picture_difference.h"
#include "program_end.h"
#include "time_scale.h"
#include "trace_file.h"
#include "x_server.h"
#include "x_window.h"

namespace {

// The program draws all the time: a picture unchanged this long is the one it draws. A window
// that stays black is looked at as long as harness::XConnection::blankLongEnough says instead,
// time for a first frame however loaded the machine.
constexpr std::chrono::milliseconds settleTime{300};
// How long a step may take before the command gives up on a program that shows nothing: 10 s
// on a fast machine, times the time scale (harness/time_scale.h). The settling time above is
// not on the scale: a wrong picture is reported as soon as it is known.
const std::chrono::milliseconds patience = harness::scaled(std::chrono::seconds{10});
// How much processor time the program may use after q without ending. It ends in a tenth of a
// second of it; one that has used this much and goes on is stuck (in a frame that never
// finishes, most likely), and is looked at and ended from outside. A loaded machine gives it
// less a second, and the wait is longer there. On the time scale all the same: an emulated
// processor (qemu-user) takes many times the processor time for the same work, its end in
// Mesa's and the toolkit's code run for the first time included.
const std::chrono::milliseconds quitWork = harness::scaled(std::chrono::seconds{1});
// How long apitrace may take to write its trace out once the stuck program is interrupted: 2 s
// on a fast machine, on the time scale.
const std::chrono::milliseconds flushPatience = harness::scaled(std::chrono::seconds{2});
// How many distinct GL errors are spelled out; the rest are counted.
constexpr std::size_t reportedErrors = 5;
// How many calls of the trace are read: the first frame and many after it, but not the
// millions that an endless loop of glVertex calls leaves.
constexpr long readCalls = 20000;

// One traced call with where it was made: its number in the trace and the source line that made
// it, as apitrace's backtrace names it ("scene/gallery.cpp line 27"), or empty.
struct Origin {
    long number = -1;
    std::string source;
};

// A trace read back: the calls (their line numbers count in `origins`), and where each came from.
struct ReadTrace {
    std::vector<trace::Call> calls;
    std::vector<Origin> origins; // index: the call's line - 1
};

// Runs a helper to its end and returns what it printed on standard output and error (or, with
// errorsOnly, on standard error alone); throws if it does not end with status 0, unless what it
// printed on standard error holds `failureAllowed`.
std::string runHelper(const std::string& program, const std::vector<std::string>& arguments,
                      bool errorsOnly = false, const std::string& failureAllowed = {})
{
    harness::DemoOptions options;
    options.arguments = arguments;
    harness::DemoProcess helper(program, options);
    const auto ended = helper.waitForExit(patience);
    if (!ended) {
        helper.kill();
        throw std::runtime_error(program + " did not finish in " +
                                 harness::describeLimit(patience));
    }
    const bool allowed =
        !failureAllowed.empty() && helper.standardError().find(failureAllowed) != std::string::npos;
    if ((!ended->exited || ended->status != 0) && !allowed) {
        throw std::runtime_error(program + " ended with " + harness::describe(*ended) + ": " +
                                 helper.standardError());
    }
    return errorsOnly ? helper.standardError() : helper.standardOutput() + helper.standardError();
}

// Mesa's driver set to one name while it lives (GALLIUM_DRIVER), and put back as it was after.
class ScopedDriver {
public:
    explicit ScopedDriver(const char* driver)
    {
        if (const char* before = std::getenv(variable)) {
            before_ = before;
        }
        setenv(variable, driver, 1);
    }
    ~ScopedDriver() { before_ ? setenv(variable, before_->c_str(), 1) : unsetenv(variable); }
    ScopedDriver(const ScopedDriver&) = delete;
    ScopedDriver& operator=(const ScopedDriver&) = delete;

private:
    static constexpr const char* variable = "GALLIUM_DRIVER";
    std::optional<std::string> before_;
};

// Replays the trace up to the given call (to its end where that is -1) with glretrace, which
// reports every GL error on its standard error. It stops there by dumping the GL state, which
// goes to its standard output, unread; inside an unended batch the state cannot be read, and
// glretrace says so and fails, its errors up to there printed all the same. GL errors are raised by
// Mesa's API layer, before any driver sees the call, so they are the same under every driver; the
// replay runs under llvmpipe, since glretrace crashes under softpipe in Mesa 22.3 (SIGSEGV at its
// first call).
std::string replay(const std::string& tracePath, long lastCall)
{
    const ScopedDriver llvmpipe("llvmpipe");
    std::vector<std::string> arguments = {"--sb", tracePath};
    if (lastCall >= 0) {
        arguments.insert(arguments.begin(), "--dump-state=" + std::to_string(lastCall));
    }
    return runHelper("glretrace", arguments, true, "failed to dump state");
}

// Reads `apitrace dump --call-nos=yes` with backtraces, each call with its source line.
ReadTrace readDump(const std::string& dump, const std::string& sourceDir)
{
    ReadTrace read;
    read.calls = trace::parseTracedListing(dump, sourceDir);
    for (std::size_t i = 0; i < read.calls.size(); ++i) {
        read.calls[i].line = i + 1;
        read.origins.push_back({read.calls[i].number, read.calls[i].source});
    }
    return read;
}

const Origin* originOf(const ReadTrace& read, const trace::Call& call)
{
    return call.line >= 1 && call.line <= read.origins.size() ? &read.origins[call.line - 1]
                                                              : nullptr;
}

std::string fromSource(const Origin* origin)
{
    return origin != nullptr && !origin->source.empty() ? " from " + origin->source
                                                        : " (its source line is not known)";
}

// " from scene/gallery.cpp line 98", or nothing where the line is not known.
std::string sourceOf(const trace::Call& call)
{
    return call.source.empty() ? std::string() : " from " + call.source;
}

// A GL error that glretrace saw while replaying the trace.
struct GlError {
    long call = -1;    // the number of the call that raised it
    std::string error; // e.g. GL_INVALID_OPERATION
    std::string where; // the call and its source line, for the report
};

// The errors of a replay, as glretrace prints them: "28: message: major api error 1:
// GL_INVALID_OPERATION in glBegin" where the driver names the call that raised it (KHR_debug),
// "30: warning: glGetError(glEnd) = GL_INVALID_OPERATION" where it is only found afterwards.
std::vector<GlError> replayErrors(const std::string& replay)
{
    static const std::regex message(R"(^(\d+): message: .*\b(GL_[A-Z_]+)\b.*$)");
    static const std::regex afterwards(R"(^(\d+): warning: glGetError\(\w+\) = (GL_[A-Z_]+).*$)");
    std::vector<GlError> raised;
    std::vector<GlError> found;
    std::istringstream lines(replay);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, message)) {
            raised.push_back({std::stol(match[1].str()), match[2].str(), {}});
        } else if (std::regex_match(line, match, afterwards)) {
            found.push_back({std::stol(match[1].str()), match[2].str(), {}});
        }
    }
    return raised.empty() ? found : raised;
}

// The window's picture once it has settled: the first frame that is the gallery, or the one the
// program has kept drawing for settleTime (as long as blankLongEnough says, for a black one), with
// how long a black one stayed black in `blank`; a window still black when the command's patience
// runs out counts as settled too. nullopt if the program has ended first, or the window could
// not be read.
std::optional<harness::Frame> settledPicture(harness::XConnection& x, Window window,
                                             const expected::Picture& picture, std::string& blank)
{
    std::optional<harness::Frame> last;
    harness::BlankSince since;
    const auto settled = [&](const harness::Frame& frame) {
        if (last && frame == *last) {
            if (frame.whiteCount() > 0) {
                return std::chrono::steady_clock::now() - since.when >= settleTime;
            }
            blank = x.describeBlank(since);
            return x.blankLongEnough(since);
        }
        last = frame;
        since = x.blankFromNow();
        return frame.whiteCount() > 0 && harness::matchesAll(frame, picture.everyPixel(frame));
    };
    harness::Frame lastSeen;
    std::optional<harness::Frame> seen = x.waitForFrame(window, settled, patience, &lastSeen);
    // A window still black when patience runs out (a loaded machine gives the program little
    // processor time) is the picture all the same.
    if (!seen && !x.watchedProgramEnded() && !lastSeen.pixels.empty() &&
        lastSeen.whiteCount() == 0) {
        blank = x.describeBlank(since);
        seen = lastSeen;
    }
    return seen;
}

// What became of the program: what its window showed, and how it ended.
struct Run {
    std::optional<harness::Frame> picture; // what the window showed, once it had settled
    std::string blank; // how long it stayed black, if it did: "the window stayed black for ..."
    std::optional<harness::ExitResult> exit;
    std::string died; // how it ended by itself, before q; empty if it did not
    std::optional<harness::Whereabouts> stuck; // where it was when q did not end it
    bool windowShown = false; // whether it showed its window, for q to be pressed in
};

// Ends a program that q did not end: interrupted first, so that apitrace writes out its trace,
// then killed if it is still there.
void endFromOutside(harness::DemoProcess& demo, Run& run)
{
    const pid_t program = demo.programPid();
    if (program > 0) {
        kill(program, SIGINT);
    }
    run.exit = demo.waitForExit(flushPatience);
    if (!run.exit) {
        demo.kill();
    }
}

// Runs the program under apitrace in the private X server, every GL call recorded with the stack
// that made it, until its picture has settled; then ends it with q, or from outside where q does
// not end it. Stops at once if the program dies.
Run runTraced(const std::string& program, const std::string& tracePath)
{
    harness::XConnection x;
    setenv("APITRACE_BACKTRACE", "gl*", 1);
    harness::DemoOptions options;
    options.wrapper = {"apitrace", "trace", "--api", "gl", "-o", tracePath};
    harness::DemoProcess demo(program, options);
    unsetenv("APITRACE_BACKTRACE");
    x.watch(&demo);
    Run run;
    const auto window = x.waitForWindow();
    run.windowShown = window.has_value();
    if (window) {
        run.picture = settledPicture(x, *window, expected::Picture(), run.blank);
    }
    if (x.watchedProgramEnded()) {
        run.exit = demo.waitForExit(std::chrono::milliseconds{0});
        run.died = harness::describeEnd(*run.exit, demo.standardError());
        run.picture.reset(); // the last frame of a dying window says nothing
        return run;
    }
    x.watch(nullptr); // from here on it is meant to end
    if (window) {
        x.pressKey(*window, XK_q);
        run.exit = demo.waitForExitWithin(quitWork, patience);
    }
    if (!run.exit) {
        harness::Whereabouts where = harness::whereIs(demo.programPid());
        // A program that ended while its stack was being read was only slow to end.
        run.exit = demo.waitForExit(std::chrono::milliseconds{0});
        if (!run.exit) {
            run.stuck = std::move(where);
            endFromOutside(demo, run);
        }
    }
    // A program that was still on its way to its first frame when q came, its window black, may
    // die after it: a death it is all the same, and the black picture says nothing then. (A
    // death in the clean-up after a picture, as softpipe's in Mesa 25, is only noted.)
    const bool black = !run.picture || run.picture->whiteCount() == 0;
    if (!run.stuck && run.exit && black &&
        demo.standardError().find("apitrace: warning: caught signal") != std::string::npos) {
        run.died = harness::describeEnd(*run.exit, demo.standardError());
        run.picture.reset();
    }
    return run;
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
                   const std::vector<std::string>& whatStopped, const std::string& picturePath,
                   const std::vector<harness::PixelCause>& causes)
{
    const expected::Picture picture;
    harness::PictureDifference difference = harness::comparePicture(seen, picture.everyPixel(seen));
    harness::assignCauses(difference, causes);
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
bool reportCalls(const ReadTrace& read, const trace::Frames& frames)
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
        std::string from = departure.seen ? fromSource(originOf(read, *departure.seen)) : "";
        if (!from.empty()) {
            from.erase(0, 1); // the space that fromSource starts with
        }
        std::cout << "  " << trace::describe(departure, from) << "\n";
    }
    return false;
}

// Reports the GL errors that replaying the trace raises up to the end of the first frame, each
// with the call that raised it and its source line; true when there is none.
bool reportErrors(const ReadTrace& read, const trace::Frames& frames, const std::string& tracePath)
{
    std::map<long, const trace::Call*> byNumber;
    for (const trace::Call& call : read.calls) {
        if (const Origin* origin = originOf(read, call)) {
            byNumber[origin->number] = &call;
        }
    }
    long lastCall = -1;
    if (!frames.frames.empty()) {
        if (const Origin* origin = originOf(read, frames.frames.front().back())) {
            lastCall = origin->number;
        }
    }
    std::string replayed;
    try {
        replayed = replay(tracePath, lastCall);
    } catch (const std::exception& failure) {
        std::cout << "GL errors: not known, since the replay of the trace failed: "
                  << harness::withoutTracerLines(failure.what()) << "\n";
        return false;
    }
    std::vector<GlError> errors;
    for (GlError& error : replayErrors(replayed)) {
        if (lastCall >= 0 && error.call > lastCall) {
            continue;
        }
        const auto call = byNumber.find(error.call);
        error.where = call != byNumber.end()
                          ? call->second->text + fromSource(originOf(read, *call->second))
                          : "call " + std::to_string(error.call);
        errors.push_back(error);
    }
    if (errors.empty()) {
        std::cout << "GL errors: none\n";
        return true;
    }
    std::cout << "GL errors: " << errors.size() << " up to the end of the first frame"
              << (errors.size() > reportedErrors
                      ? ", the first " + std::to_string(reportedErrors) + " of them:\n"
                      : "\n");
    for (std::size_t i = 0; i < errors.size() && i < reportedErrors; ++i) {
        std::cout << "  " << errors[i].error << " raised by " << errors[i].where << "\n";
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
bool reportEnd(const Run& run, const trace::Frames& frames, bool traceRead)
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
                  << std::chrono::duration<double>(quitWork).count() << " s of processor time"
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
bool firstFrameCut(const Run& run, const trace::Frames& frames)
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
    harness::XServer::shared(); // a private X server; DISPLAY names it from here on
    const harness::TraceFile traceFile;
    const Run run = runTraced(program, traceFile.path());

    // The trace is read whatever became of the program: its calls say why a window stays black.
    ReadTrace read;
    std::string unreadable;
    try {
        // The backtraces name files of the program's own source tree.
        read = readDump(
            runHelper("apitrace", {"dump", "--call-nos=yes", "--arg-names=no", "--color=never",
                                   "--calls=0-" + std::to_string(readCalls), traceFile.path()}),
            TAVRILON_SOURCE_DIR);
    } catch (const std::exception& failure) {
        unreadable = failure.what();
    }
    const trace::Frames frames = trace::splitFrames(read.calls);
    const bool traceRead = !read.calls.empty();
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
    if (const auto unswapped = trace::neverSwapped(read.calls, sourceOf)) {
        const std::string modeLine = displayModeLine(read.calls[unswapped->call].source);
        sentences.push_back(
            unswapped->sentence +
            (modeLine.empty() ? "" : " The display mode is set at " + modeLine + "."));
        whatStopped.push_back(sentences.back());
    }
    if (const auto unflushed = trace::neverFlushed(read.calls, sourceOf)) {
        sentences.push_back(unflushed->sentence);
        whatStopped.push_back(sentences.back());
    }
    if (run.stuck && !anyFrameFinished(frames)) {
        whatStopped.insert(whatStopped.begin(), "the first frame never finished (see above).");
    }
    const bool black = run.picture && run.picture->whiteCount() == 0;

    bool same = reportEnd(run, frames, traceRead);
    if (run.picture) {
        // The pixels that a departure of the calls accounts for beyond its own element.
        std::vector<harness::PixelCause> causes;
        for (const trace::Departure& each : frames.frames.empty()
                                                ? std::vector<trace::Departure>{}
                                                : trace::departures(frames.frames.front())) {
            causes.push_back({each.element, trace::pixelCause(each), each.drawnAfter,
                              each.swallowed, each.drawsElsewhere});
        }
        same = reportPicture(*run.picture, run.blank, whatStopped, picturePath, causes) && same;
        if (!screenshotPath.empty()) {
            const bool written = harness::writePng(*run.picture, screenshotPath);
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
                  << (unreadable.empty() ? "" : " that can be read (" + unreadable + ")")
                  << (run.died.empty() ? "" : ": the program died before apitrace wrote it out")
                  << "\n";
        same = false;
    } else if (firstFrameCut(run, frames)) {
        same = false;
    } else {
        same = reportCalls(read, frames) && same;
        // A frame that never finished has no end to replay up to, and a replay of a crash
        // crashes the replay.
        if (!run.died.empty()) {
            std::cout << "GL errors: not looked for, since a replay of the trace would end in the "
                         "same crash\n";
        } else if (!run.stuck || anyFrameFinished(frames)) {
            same = reportErrors(read, frames, traceFile.path()) && same;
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
