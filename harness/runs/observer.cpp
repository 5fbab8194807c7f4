// Running the program once and watching it: its window and picture, its end or where it was
// stuck, and, for a traced run, its calls read back and its first frame replayed for GL errors.
#include "observer.h"

#include <algorithm>
#include <csignal>
#include <regex>
#include <sstream>
#include <utility>

#include <X11/keysym.h>

namespace harness {

namespace {

// What apitrace writes when it catches a signal in the program it runs.
constexpr const char* caughtSignal = "apitrace: warning: caught signal";

// A helper run to its end: what it wrote, and why it did not end well, if it did not.
struct HelperRun {
    std::string output;
    std::string errors;
    std::optional<HelperFailure> failure;
};

// Runs a helper to its end, for at most `patience`. Its failure is an end with another status
// than 0, unless what it wrote on standard error holds `failureAllowed`.
HelperRun runHelper(const std::string& program, const ChildOptions& options,
                    std::chrono::milliseconds patience, const std::string& failureAllowed = {})
{
    ChildProcess helper(program, options);
    const std::optional<ExitResult> ended = helper.waitForExit(patience);
    if (!ended) {
        helper.kill();
    }
    HelperRun run{helper.standardOutput(), helper.standardError(), std::nullopt};
    const bool allowed =
        !failureAllowed.empty() && run.errors.find(failureAllowed) != std::string::npos;
    if (!ended || ((!ended->exited || ended->status != 0) && !allowed)) {
        run.failure = HelperFailure{program, ended, patience, run.errors};
    }
    return run;
}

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
            raised.push_back({std::stol(match[1].str()), match[2].str()});
        } else if (std::regex_match(line, match, afterwards)) {
            found.push_back({std::stol(match[1].str()), match[2].str()});
        }
    }
    return raised.empty() ? found : raised;
}

// The window's picture, taken as the plan says; in `blank`, where no drawn one was taken, how
// long the window stayed black. nullopt if the program has ended first, or no picture could be
// taken in the plan's patience.
std::optional<Image> takePicture(XConnection& x, Window window, const RunPlan& plan,
                                 std::string& blank)
{
    std::optional<Image> last;
    BlankSince since = x.blankFromNow();
    const auto taken = [&](const Image& frame) {
        if (last && frame == *last) {
            if (frame.whiteCount() > 0) {
                return std::chrono::steady_clock::now() - since.when >= plan.settleTime;
            }
            return x.blankLongEnough(since);
        }
        last = frame;
        since = x.blankFromNow();
        return frame.whiteCount() > 0 && (!plan.wanted || plan.wanted(frame));
    };
    Image lastSeen;
    std::optional<Image> seen =
        x.waitForFrame(window, taken, plan.patience, &lastSeen,
                       plan.settleTime.count() == 0 ? "a frame with anything drawn in it"
                                                    : "the window's picture to settle");
    // A window still black when patience runs out (a loaded machine gives the program little
    // processor time) is the picture all the same.
    if (!seen && !x.watchedProgramEnded() && !lastSeen.pixels.empty() &&
        lastSeen.whiteCount() == 0) {
        seen = lastSeen;
    }
    if (!seen || seen->whiteCount() == 0) {
        blank = x.describeBlank(since);
    }
    return seen;
}

// Reads the trace back: `apitrace dump` prints it one call a line, numbered, each call followed
// by its backtrace. A run that showed a drawn picture and ended on q is read as far as the plan
// says; any other no further than its first unshownCallsRead calls.
void readTrace(const std::string& path, const RunPlan& plan, Observation& seen)
{
    long calls = plan.callsRead;
    if (!seen.drawn() || seen.stuck) {
        calls = calls < 0 ? unshownCallsRead : std::min(calls, unshownCallsRead);
    }
    ChildOptions dumpOptions;
    dumpOptions.arguments = {"dump", "--call-nos=yes", "--arg-names=no", "--color=never"};
    if (calls >= 0) {
        dumpOptions.arguments.push_back("--calls=0-" + std::to_string(calls));
    }
    dumpOptions.arguments.push_back(path);
    HelperRun dump = runHelper("apitrace", dumpOptions, plan.patience);
    if (dump.failure) {
        seen.unreadable = std::move(dump.failure);
        return;
    }
    seen.listing = std::move(dump.output);
    // The backtraces name files of the program's own source tree.
    seen.calls = trace::parseTracedListing(seen.listing, sourceDirectory());
}

// Replays the trace up to the end of the first frame (to its end where there is no frame) with
// glretrace, which reports every GL error on its standard error. It stops there by dumping the
// GL state, which goes to its standard output, unread; inside an unended batch the state cannot
// be read, and glretrace says so and fails, its errors up to there printed all the same. GL
// errors are raised by Mesa's API layer, before any driver sees the call, so they are the same
// under every driver; the replay runs under llvmpipe, since glretrace crashes under softpipe in
// Mesa 22.3 (SIGSEGV at its first call).
void replayFirstFrame(const std::string& path, const RunPlan& plan, Observation& seen)
{
    const trace::Frames frames = trace::splitFrames(seen.calls);
    const bool firstFinished =
        !frames.frames.empty() && frames.frames.front().back().name == "glFlush";
    if (seen.calls.empty() || !seen.died.empty() || (seen.stuck && !firstFinished)) {
        return;
    }
    const long lastCall = frames.frames.empty() ? -1 : frames.frames.front().back().number;
    std::vector<std::string> arguments = {"--sb", path};
    if (lastCall >= 0) {
        arguments.insert(arguments.begin(), "--dump-state=" + std::to_string(lastCall));
    }
    ChildOptions replayOptions;
    replayOptions.arguments = std::move(arguments);
    replayOptions.environment.emplace_back("GALLIUM_DRIVER", "llvmpipe");
    HelperRun replay = runHelper("glretrace", replayOptions, plan.patience, "failed to dump state");
    if (replay.failure) {
        seen.failedReplay = std::move(replay.failure);
        return;
    }
    std::vector<GlError> errors;
    for (GlError& error : replayErrors(replay.errors)) {
        if (lastCall < 0 || error.call <= lastCall) {
            errors.push_back(std::move(error));
        }
    }
    seen.glErrors = std::move(errors);
}

} // namespace

std::string describe(const HelperFailure& failure)
{
    return failure.end ? failure.program + " ended with " + describe(*failure.end) + ": " +
                             failure.standardError
                       : failure.program + " did not finish in " + describeLimit(failure.limit);
}

ObservedRun::ObservedRun(XConnection& x, RunPlan plan) : x_(x), plan_(std::move(plan))
{
    ChildOptions options;
    options.arguments = plan_.arguments;
    options.display = plan_.display;
    options.environment = plan_.environment;
    if (plan_.traced) {
        // Every GL and GLX call with the stack that made it, so that the calls can name the line
        // of the program's source.
        options.wrapper = {"apitrace", "trace", "--api", "gl", "-o", traceFile_.path()};
        options.environment.emplace_back("APITRACE_BACKTRACE", "gl*");
    }
    program_.emplace(plan_.program, options);
    // A program that dies ends every wait at once.
    x_.watch(&*program_);
}

ObservedRun::~ObservedRun()
{
    x_.watch(nullptr);
}

std::optional<Window> ObservedRun::waitForWindow()
{
    window_ = x_.waitForWindow(demoTitle, plan_.windowPatience);
    seen_.windowShown = window_.has_value();
    seen_.windowMissing = window_ ? std::string() : x_.watchedProgramState();
    return window_;
}

std::optional<Image> ObservedRun::waitForPicture()
{
    if (!window_ && !waitForWindow()) {
        return std::nullopt;
    }
    seen_.blank.clear();
    seen_.picture = takePicture(x_, *window_, plan_, seen_.blank);
    return seen_.picture;
}

// Ends a program that is meant to end as asked (q is pressed in its window: a signal to the
// apitrace wrapper could lose the trace and would leave the program running, since apitrace runs
// it as a child process), or waits for the end its caller asked for. One that does not end, or
// that has no window for q, is looked at and ended from outside: interrupted first, on which
// apitrace writes its trace out, then killed if it is still there.
void ObservedRun::endProgram(Ending how)
{
    ChildProcess& demo = *program_;
    const bool asked = how == Ending::askedByCaller || how == Ending::interrupt || window_;
    if (how == Ending::quitKey && window_) {
        x_.pressKey(*window_, XK_q);
    } else if (how == Ending::windowClose && window_) {
        x_.sendClose(*window_);
    } else if (how == Ending::interrupt && demo.programPid() > 0) {
        kill(demo.programPid(), SIGINT);
    }
    if (asked) {
        seen_.exit = demo.waitForExitWithin(quitWork, plan_.patience);
    }
    if (seen_.exit) {
        return;
    }
    Whereabouts where = whereIs(demo.programPid());
    // A program that ended while its stack was being read was only slow to end.
    seen_.exit = demo.waitForExit(std::chrono::milliseconds{0});
    if (seen_.exit) {
        return;
    }
    seen_.stuck = std::move(where);
    if (demo.programPid() > 0) {
        kill(demo.programPid(), SIGINT);
    }
    seen_.exit = demo.waitForExit(traceFlushLimit);
    if (!seen_.exit) {
        demo.kill();
    }
}

Observation ObservedRun::end(Ending how)
{
    ChildProcess& demo = *program_;
    if (how != Ending::askedByCaller && x_.watchedProgramEnded()) {
        seen_.endedBeforeQ = true;
        seen_.exit = demo.waitForExit(std::chrono::milliseconds{0});
        seen_.died = describeEnd(*seen_.exit, demo.standardError());
    } else {
        x_.watch(nullptr); // from here on it is meant to end
        endProgram(how);
        // A program that was still on its way to its first frame when q came, its window black,
        // may die after it: a death it is all the same. (A death in the clean-up after a
        // picture, as softpipe's in Mesa 25, is only noted.)
        if ((how == Ending::quitKey || how == Ending::windowClose) && !seen_.stuck && seen_.exit &&
            !seen_.drawn() && demo.standardError().find(caughtSignal) != std::string::npos) {
            seen_.died = describeEnd(*seen_.exit, demo.standardError());
        }
    }
    x_.watch(nullptr);
    seen_.standardError = demo.standardError();
    seen_.standardOutput = demo.standardOutput();
    if (plan_.traced) {
        readTrace(traceFile_.path(), plan_, seen_);
        if (plan_.replayErrors) {
            replayFirstFrame(traceFile_.path(), plan_, seen_);
        }
    }
    return seen_;
}

Observation observeProgram(XConnection& x, const RunPlan& plan)
{
    ObservedRun run(x, plan);
    std::string scriptFailure;
    if (run.waitForWindow()) {
        run.waitForPicture();
        if (run.seen().drawn() && plan.script) {
            scriptFailure = plan.script(x, run.window());
        }
    }
    Observation seen = run.end();
    seen.scriptFailure = std::move(scriptFailure);
    return seen;
}

} // namespace harness
