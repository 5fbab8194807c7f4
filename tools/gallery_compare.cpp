// Draws the program's picture in a private X server and sets it beside the gallery as it should
// be: which elements differ (named, with their wrong pixels counted and boxed in image
// coordinates), how the GL calls depart from the gallery's (an element added, missing or moved,
// a vertex, mode or state call changed), and every GL error the frame raises, each with the line
// of the source it comes from. It writes one PNG of
// three panels: expected, drawn and the difference, wrong pixels marked by kind.
//   gallery_compare [--screenshot DRAWN.png] PROGRAM DIFFERENCE.png
// PROGRAM is a tavrilon built with debug information, so that the trace can name source lines.
// --screenshot also writes the drawn picture alone (the watch mode of script/run writes it when
// there is no display to show the window on).
// Status 0 when the picture and the calls are the gallery's and no GL error is raised, 1 when
// something differs, 2 when the program could not be looked at. How the program ended after q
// is noted, not judged.
#include <chrono>
#include <cstdlib>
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
#include "expected_picture.h"
#include "picture_difference.h"
#include "time_scale.h"
#include "trace_file.h"
#include "x_server.h"
#include "x_window.h"

namespace {

// The program draws all the time: a picture unchanged this long is the one it draws.
constexpr std::chrono::milliseconds settleTime{300};
// How long a step may take before the command gives up on a program that shows nothing: 10 s
// on a fast machine, times the time scale (harness/time_scale.h). The settling time above is
// not on the scale: a wrong picture is reported as soon as it is known.
const std::chrono::milliseconds patience = harness::scaled(std::chrono::seconds{10});
// How many distinct GL errors are spelled out; the rest are counted.
constexpr std::size_t reportedErrors = 5;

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

// Runs a helper to its end and returns what it printed on standard output and error; throws
// if it does not end with status 0.
std::string runHelper(const std::string& program, const std::vector<std::string>& arguments)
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
    if (!ended->exited || ended->status != 0) {
        throw std::runtime_error(program + " ended with " + harness::describe(*ended) + ": " +
                                 helper.standardError());
    }
    return helper.standardOutput() + helper.standardError();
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

// Replays the trace with glretrace, which reports every GL error. GL errors are raised by Mesa's
// API layer, before any driver sees the call, so they are the same under every driver; the
// replay runs under llvmpipe, since glretrace crashes under softpipe in Mesa 22.3 (SIGSEGV at
// its first call).
std::string replay(const std::string& tracePath)
{
    const ScopedDriver llvmpipe("llvmpipe");
    return runHelper("glretrace", {"--sb", tracePath});
}

// "scene/gallery.cpp line 27" from a backtrace line ".../tavrilon: drawLetterE()+0x4f:
// /src/scene/gallery.cpp:27", when it names a file of the program's own source tree.
std::optional<std::string> sourceLine(const std::string& frame, const std::string& sourceDir)
{
    // The last mention: the program itself may be built inside the tree.
    const auto at = frame.rfind(sourceDir + "/");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string place = frame.substr(at + sourceDir.size() + 1); // moved out when it has no :line
    const auto colon = place.rfind(':');
    if (colon == std::string::npos) {
        return place;
    }
    return place.substr(0, colon) + " line " + place.substr(colon + 1);
}

// Reads `apitrace dump --call-nos=yes` with backtraces: each call line starts with its number,
// and may be followed by "Backtrace:" and one line per stack frame, innermost first.
ReadTrace readDump(const std::string& dump, const std::string& sourceDir)
{
    static const std::regex numbered(R"(^(\d+) (.*)$)");
    ReadTrace read;
    std::string listing;
    std::istringstream lines(dump);
    std::string line;
    bool sourceFound = true;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, numbered)) {
            listing += match[2].str() + "\n";
            read.origins.push_back({std::stol(match[1].str()), {}});
            sourceFound = false;
        } else if (!sourceFound && !read.origins.empty()) {
            if (const auto source = sourceLine(line, sourceDir)) {
                read.origins.back().source = *source;
                sourceFound = true;
            }
        }
    }
    read.calls = trace::parseListing(listing);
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
// program has kept drawing for settleTime.
std::optional<harness::Frame> settledPicture(harness::XConnection& x, Window window,
                                             const expected::Picture& picture)
{
    using Clock = std::chrono::steady_clock;
    std::optional<harness::Frame> last;
    Clock::time_point since{};
    const auto settled = [&](const harness::Frame& frame) {
        if (frame.whiteCount() == 0) {
            return false; // nothing drawn yet
        }
        if (last && frame == *last) {
            return Clock::now() - since >= settleTime;
        }
        last = frame;
        since = Clock::now();
        return harness::matchesAll(frame, picture.everyPixel(frame));
    };
    return x.waitForFrame(window, settled, patience);
}

// What the program showed and how it ended, once it has drawn and been ended with q.
struct Run {
    harness::Frame picture;
    harness::ExitResult exit;
};

// Runs the program under apitrace in the private X server, every GL call recorded with the stack
// that made it, until its picture has settled; then ends it with q. nullopt, with the reason
// printed, if it shows no window, draws nothing or does not end.
std::optional<Run> runTraced(const std::string& program, const std::string& tracePath)
{
    harness::XConnection x;
    setenv("APITRACE_BACKTRACE", "gl*", 1);
    harness::DemoOptions options;
    options.wrapper = {"apitrace", "trace", "--api", "gl", "-o", tracePath};
    harness::DemoProcess demo(program, options);
    unsetenv("APITRACE_BACKTRACE");
    const auto window = x.waitForWindow();
    if (!window) {
        std::cout << "the program showed no window titled \"" << harness::demoTitle << "\" in "
                  << harness::describeLimit(harness::defaultTimeout) << ": " << demo.standardError()
                  << "\n";
        return std::nullopt;
    }
    const std::optional<harness::Frame> seen = settledPicture(x, *window, expected::Picture());
    x.pressKey(*window, XK_q);
    const auto ended = demo.waitForExit(patience);
    if (!ended) {
        demo.kill();
        std::cout << "the program did not end on q in " << harness::describeLimit(patience) << "\n";
        return std::nullopt;
    }
    if (!seen) {
        std::cout << "the program drew nothing in " << harness::describeLimit(patience) << ": "
                  << demo.standardError() << "\n";
        return std::nullopt;
    }
    return Run{*seen, *ended};
}

// Reports the picture against the allowed outcome nearest to it and writes the difference
// picture; true when it is the gallery's.
bool reportPicture(const harness::Frame& seen, const std::string& picturePath)
{
    const expected::Picture picture;
    const harness::PictureDifference difference =
        harness::comparePicture(seen, picture.everyPixel(seen));
    const bool written =
        harness::writePng(harness::differencePicture(seen, difference), picturePath);
    if (difference.empty()) {
        std::cout << "picture: the gallery's (every pixel as GL's rules allow)\n";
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
    std::vector<GlError> errors;
    for (GlError& error : replayErrors(replay(tracePath))) {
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
    std::cout << "GL errors: " << errors.size() << " up to the end of the first frame\n";
    for (std::size_t i = 0; i < errors.size() && i < reportedErrors; ++i) {
        std::cout << "  " << errors[i].error << " raised by " << errors[i].where << "\n";
    }
    return false;
}

int compare(const std::string& program, const std::string& picturePath,
            const std::string& screenshotPath)
{
    harness::XServer::shared(); // a private X server; DISPLAY names it from here on
    const harness::TraceFile traceFile;
    const std::optional<Run> run = runTraced(program, traceFile.path());
    if (!run) {
        return 2;
    }
    const bool samePicture = reportPicture(run->picture, picturePath);
    if (!screenshotPath.empty()) {
        const bool written = harness::writePng(run->picture, screenshotPath);
        std::cout << "  the drawn picture alone "
                  << (written ? "saved to " : "could not be saved to ") << screenshotPath << "\n";
    }
    // The backtraces name files of the program's own source tree.
    const ReadTrace read =
        readDump(runHelper("apitrace", {"dump", "--call-nos=yes", "--arg-names=no", "--color=never",
                                        traceFile.path()}),
                 TAVRILON_SOURCE_DIR);
    const trace::Frames frames = trace::splitFrames(read.calls);
    const bool sameCalls = reportCalls(read, frames);
    const bool noErrors = reportErrors(read, frames, traceFile.path());
    // How the program ends after q is said, not judged: the key tests judge it, and softpipe in
    // Mesa 25 crashes in its own clean-up at every exit, which says nothing of the drawing.
    if (!run->exit.exited || run->exit.status != 0) {
        std::cout << "note: the program ended with " << harness::describe(run->exit)
                  << " after q\n";
    }
    const bool same = samePicture && sameCalls && noErrors;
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
