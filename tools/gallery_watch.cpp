// The watch mode of script/run: builds the program and opens its window, then waits for saved
// changes to its sources. After each save it builds again; if the build fails it prints the
// compiler's messages (tools/build-messages), removes the pictures of the last program that built
// and leaves the window that runs alone; if it succeeds it ends the program that runs, starts the
// new one where the old window was, prints what the learner's command (gallery_compare, behind
// script/compare) says of the new program, and then that it is in the window, once it is.
//   gallery_watch SOURCE_DIR BUILD_DIR [--steps] [TOOLKIT OPTIONS...]
// SOURCE_DIR is the tree; its app/, scene/, cmake/ and CMakeLists.txt are watched, the files
// that the program's build reads. BUILD_DIR is a configured build of it with debug information
// (script/compare's build-compare/), so that each report can name source lines; its
// tools/gallery_compare makes the report. The toolkit options go to every program started;
// each one after the first also gets -geometry +X+Y, where the last window's frame was.
// With no display (DISPLAY unset, no -display option) no window is opened: each round draws the
// program in gallery_compare's private X server, and writes BUILD_DIR/screenshot.png and
// BUILD_DIR/difference.png. Ctrl-C (SIGINT), SIGTERM or SIGHUP ends the program, the build or
// report under way, everything they started and the watch, with status 0. With --steps each
// report is followed by the first frame's steps (tools/gallery_steps, script/steps' pictures),
// written to BUILD_DIR/steps/, and says where they are.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "process_table.h"
#include "shown_window.h"
#include "source_saves.h"
#include "time_limits.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the sources must stay unchanged after a save before a round starts. One save is
// several events (vim renames the file away, writes it anew and deletes the backup), and a
// "save all" or a checkout writes several files: each comes within milliseconds of the last.
constexpr std::chrono::milliseconds quietAfterSave{150};
// How often the watch looks at what it has started while it waits for it or for a save.
constexpr std::chrono::milliseconds lookInterval{50};
// How many lines of the compiler's messages are printed; all of them are in the build's log.
constexpr std::size_t shownBuildLines = 40;
// How many lines of a program's standard error are printed when it ends by itself.
constexpr std::size_t shownErrorLines = 10;

// The watched part of the tree: the files that the program's build reads.
const watch::WatchedSources programSources{{"app", "scene", "cmake"}, {"CMakeLists.txt"}};

// Set by the signal that ends the watch.
volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal)
{
    stopSignal = signal;
}

bool stopRequested()
{
    return stopSignal != 0;
}

// One line of the watch's own, told apart from the report's lines; flushed at once, since the
// output may be a pipe.
void say(const std::string& text)
{
    std::cout << "watch: " << text << '\n' << std::flush;
}

std::string seconds(Clock::duration duration)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << std::chrono::duration<double>(duration).count()
         << " s";
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// "scene/gallery.cpp", "app/main.cpp and scene/gallery.cpp", "a, b and 3 more files".
std::string listed(const std::vector<std::string>& files)
{
    constexpr std::size_t named = 3;
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < named; ++i) {
        const bool last = i + 1 == files.size();
        text += (i == 0 ? "" : last ? " and " : ", ") + files[i];
    }
    if (files.size() > named) {
        const std::size_t more = files.size() - named;
        text += " and " + std::to_string(more) + (more == 1 ? " more file" : " more files");
    }
    return text;
}

// Kills and reaps every child of this process but the one given. The watch adopts whatever
// its children leave behind (it is their subreaper): a report ended halfway leaves the program
// that it traced, and the X server that it ran in, to end by themselves.
void endOrphans(pid_t spared)
{
    for (const harness::ProcessEntry& child : harness::childrenOf(getpid())) {
        if (child.pid != spared) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
        }
    }
}

// The number of cores this process may run on, for the build's jobs.
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&cores));
}

// Asks a child and its process group to end, then kills them if they have not by the grace.
void endGently(harness::ChildProcess& child)
{
    if (child.running()) {
        kill(-child.pid(), SIGTERM);
        if (!child.waitForExit(harness::endGraceLimit)) {
            child.kill();
        }
    }
}

struct Options {
    std::string sourceDir; // absolute
    std::string buildDir;  // as given: the report names its pictures by it
    std::vector<std::string> toolkitArguments;
    bool steps = false;      // each report also steps the first frame into BUILD_DIR/steps
    std::string displayName; // empty: no display
};

// The watch itself: the saves it waits for, the program in the window (with a display), and
// the round that each save starts.
class Watch {
public:
    explicit Watch(Options options);
    int run();

private:
    // How a wait for a child process ended.
    enum class Woken { ended, saved, stopped };

    // One save's round: the build, then the new program in the window, then its report.
    void round();
    // Builds the program; prints the compiler's messages, and false if the build failed.
    bool build();
    // What of the build's log the learner needs (tools/build-messages), a line each.
    std::vector<std::string> buildMessages(const std::string& log, bool built);
    // After a failed build: the pictures of the last program that built are not this change's.
    void removeStalePictures();
    // Ends the program that runs (if any) and starts the one just built; false if the one that
    // runs is the same build.
    bool show(Clock::duration buildTime);
    // Ends the program in the window, noting first where its window is.
    void endShown();
    // Prints what gallery_compare says of the program just built; a newer save cuts it short.
    void report();
    // Steps the first frame of the program just built into BUILD_DIR/steps and says where, or why
    // not; a newer save cuts it short.
    void reportSteps();
    // The files saved, once the sources have been quiet for a moment after a save; none if the
    // watch is to end.
    std::vector<std::string> waitForSaves();
    Woken waitFor(harness::ChildProcess& child, bool untilSaved);
    // Finds the window of the program shown, notes where it is, and says so if it has ended.
    void lookAtShownProgram();
    void endEverything();

    std::string path(const std::string& inBuild) const { return options_.buildDir + "/" + inBuild; }

    Options options_;
    watch::SourceSaves saves_;
    std::unique_ptr<watch::ShownWindow> window_; // none without a display
    std::unique_ptr<harness::ChildProcess> shown_;
    std::optional<fs::file_time_type> shownBuild_;
    std::optional<watch::Place> place_;
    // Where the program shown was asked to open its window (none for the first one), whether
    // it is the first, and whether it has been said to be in the window: that is said once the
    // round's report is done and its window is there.
    std::optional<watch::Place> askedPlace_;
    bool firstShown_ = true;
    bool announced_ = false;
    bool announceWhenSeen_ = false;
    bool compareBuilt_ = false;
};

Watch::Watch(Options options)
    : options_(std::move(options)), saves_(options_.sourceDir, programSources)
{
    if (!options_.displayName.empty()) {
        window_ = std::make_unique<watch::ShownWindow>(options_.displayName);
    }
}

int Watch::run()
{
    say("watching " + programSources.description() + ": save a change to see it, Ctrl-C to end");
    if (!window_) {
        say("no display: each round draws the program in a private X server and saves its "
            "pictures");
    }
    say("building the program with debug information in " + options_.buildDir +
        "/ (the first time builds it whole)");
    round();
    while (!stopRequested()) {
        say("waiting for the next save");
        const std::vector<std::string> saved = waitForSaves();
        if (!saved.empty()) {
            std::cout << "\n";
            say(listed(saved) + " saved: building");
            round();
        }
    }
    endEverything();
    std::cout << "\n";
    say("ended, and so has everything it started");
    return 0;
}

void Watch::round()
{
    endOrphans(shown_ ? shown_->pid() : 0);
    const auto started = Clock::now();
    if (!build() || stopRequested()) {
        return;
    }
    const Clock::duration buildTime = Clock::now() - started;
    if (saves_.pending()) {
        say("built in " + seconds(buildTime) + ", but newer saves came meanwhile: building again");
        return;
    }
    if (window_) {
        if (!show(buildTime)) {
            return;
        }
    } else {
        say("built in " + seconds(buildTime));
    }
    report();
    // By now a program that dies in its first frame has died, and has been said to.
    announceWhenSeen_ = true;
    lookAtShownProgram();
}

bool Watch::build()
{
    harness::ChildOptions options;
    options.arguments = {"--build", options_.buildDir, "--target", "tavrilon"};
    // The report's program is built once; nothing it is made of is watched.
    if (!compareBuilt_) {
        options.arguments.emplace_back("gallery_compare");
        if (options_.steps) {
            options.arguments.emplace_back("gallery_steps");
        }
    }
    options.arguments.insert(options.arguments.end(), {"-j", std::to_string(usableCores())});
    harness::ChildProcess cmake("cmake", options);
    if (waitFor(cmake, false) == Woken::stopped) {
        endGently(cmake); // make deletes what it was half-way through writing
        return false;
    }
    const harness::ExitResult ended = *cmake.waitForExit(std::chrono::milliseconds{0});
    const std::string errors = cmake.standardError();
    const std::string log = path("watch-build.log");
    std::ofstream(log) << cmake.standardOutput() << errors;

    const bool built = ended.exited && ended.status == 0;
    const std::vector<std::string> messages = buildMessages(log, built);
    if (built) {
        compareBuilt_ = true;
    } else {
        say("the build failed" +
            std::string(window_ && shown_ ? ": the window keeps the last "
                                            "program that built"
                                          : "") +
            "; its messages:");
    }
    for (std::size_t i = 0; i < messages.size() && i < shownBuildLines; ++i) {
        std::cout << messages[i] << "\n";
    }
    if (messages.size() > shownBuildLines) {
        std::cout << "... " << messages.size() - shownBuildLines << " more lines in " << log
                  << "\n";
    }
    std::cout << std::flush;
    if (!built) {
        removeStalePictures();
    }
    return built;
}

std::vector<std::string> Watch::buildMessages(const std::string& log, bool built)
{
    harness::ChildOptions options;
    options.arguments = {built ? "succeeded" : "failed", options_.sourceDir, log};
    harness::ChildProcess messages(options_.sourceDir + "/tools/build-messages", options);
    messages.waitForExit(harness::buildMessagesLimit);
    messages.kill();
    return linesOf(messages.standardOutput());
}

void Watch::removeStalePictures()
{
    for (const char* picture : {"difference.png", "screenshot.png", "steps"}) {
        std::error_code error;
        if (fs::remove_all(path(picture), error) > 0) {
            say(path(picture) + " is removed: it showed the program before this change");
        }
    }
}

bool Watch::show(Clock::duration buildTime)
{
    std::error_code error;
    const fs::file_time_type built = fs::last_write_time(path("tavrilon"), error);
    if (shown_ && shownBuild_ == built) {
        say("built in " + seconds(buildTime) +
            "; nothing of the program changed, so the window keeps it");
        return false;
    }
    endShown();
    window_->expectNewWindow();
    harness::ChildOptions options;
    options.arguments = options_.toolkitArguments;
    if (place_) {
        // A later -geometry wins over one among the learner's options.
        options.arguments.insert(options.arguments.end(), {"-geometry", place_->geometry()});
    }
    shown_ = std::make_unique<harness::ChildProcess>(path("tavrilon"), options);
    shownBuild_ = built;
    askedPlace_ = place_;
    firstShown_ = !place_;
    announced_ = false;
    announceWhenSeen_ = false;
    say("built in " + seconds(buildTime) +
        (firstShown_ ? "; starting the program in a window"
                     : "; starting the new program where the "
                       "last window was"));
    return true;
}

void Watch::endShown()
{
    if (!shown_) {
        return;
    }
    lookAtShownProgram(); // where its window is now
    if (shown_) {
        endGently(*shown_);
        window_->waitUntilGone(harness::windowGoneLimit);
        shown_.reset();
    }
}

void Watch::report()
{
    const std::string difference = path("difference.png");
    const std::string screenshot = path("screenshot.png");
    // No picture of an earlier round may pass for this one's.
    fs::remove(difference);
    fs::remove(screenshot);
    // The report's temporary files (the trace) in a directory of the watch's own, emptied after
    // each report, also one ended half-way.
    const fs::path temporary = path("watch-reports");
    fs::remove_all(temporary);
    fs::create_directories(temporary);

    harness::ChildOptions options;
    options.arguments.clear();
    if (!window_) {
        options.arguments = {"--screenshot", screenshot};
    }
    options.arguments.insert(options.arguments.end(), {path("tavrilon"), difference});
    const char* before = std::getenv("TMPDIR");
    const std::optional<std::string> savedTemporary =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);
    harness::ChildProcess compare(path("tools/gallery_compare"), options);
    savedTemporary ? setenv("TMPDIR", savedTemporary->c_str(), 1) : unsetenv("TMPDIR");

    const Woken woken = waitFor(compare, true);
    if (woken == Woken::ended) {
        std::cout << compare.standardOutput() << compare.standardError() << std::flush;
    } else {
        endGently(compare);
        endOrphans(shown_ ? shown_->pid() : 0);
        if (woken == Woken::saved) {
            say("a newer save came: the report on this build is left unfinished");
        }
    }
    fs::remove_all(temporary);
    if (options_.steps && woken == Woken::ended) {
        reportSteps();
    }
}

void Watch::reportSteps()
{
    const std::string steps = path("steps");
    fs::remove_all(steps); // no step of an earlier round may pass for this one's
    harness::ChildOptions options;
    options.arguments = {path("tavrilon"), steps};
    harness::ChildProcess stepper(path("tools/gallery_steps"), options);
    const Woken woken = waitFor(stepper, true);
    if (woken != Woken::ended) {
        endGently(stepper);
        if (woken == Woken::saved) {
            say("a newer save came: the steps of this build are left unfinished");
        }
        return;
    }
    const harness::ExitResult ended = *stepper.waitForExit(std::chrono::milliseconds{0});
    if (ended.exited && ended.status == 0) {
        say("the first frame a step at a time: " + steps +
            "/ (step-NNN.png, batch-NN.png; steps.txt says each step)");
        return;
    }
    // Why the steps stopped, or why there are none: the last of what they said.
    const std::vector<std::string> said = linesOf(stepper.standardOutput());
    say("the steps stopped short (" + harness::describe(ended) +
        "): " + (said.empty() ? stepper.standardError() : said.back()));
}

std::vector<std::string> Watch::waitForSaves()
{
    while (!stopRequested()) {
        if (saves_.pending() && Clock::now() - saves_.lastSave() >= quietAfterSave) {
            return saves_.take();
        }
        saves_.collect(lookInterval);
        lookAtShownProgram();
    }
    return {};
}

Watch::Woken Watch::waitFor(harness::ChildProcess& child, bool untilSaved)
{
    for (;;) {
        if (stopRequested()) {
            return Woken::stopped;
        }
        if (!child.running()) {
            return Woken::ended;
        }
        if (untilSaved && saves_.pending()) {
            return Woken::saved;
        }
        saves_.collect(lookInterval);
        lookAtShownProgram();
    }
}

void Watch::lookAtShownProgram()
{
    if (!shown_) {
        return;
    }
    const bool found = window_->find();
    std::optional<watch::Place> now;
    if (found) {
        now = window_->place();
        if (now) {
            place_ = now;
        }
    }
    if (shown_->running()) {
        if (found && announceWhenSeen_ && !announced_) {
            // Where the last window was is said only where the new one is there: a window
            // manager may place it elsewhere.
            const bool samePlace = now && askedPlace_ && *now == *askedPlace_;
            say(firstShown_ ? "the program is in the window"
                            : std::string("the new program is in the window") +
                                  (samePlace ? ", where the last one was" : ""));
            announced_ = true;
        }
    } else {
        const harness::ExitResult ended = *shown_->waitForExit(std::chrono::milliseconds{0});
        // One that ended before it was said to be in the window is not said to be in it now.
        std::string text = std::string(announced_    ? "the program in the window"
                                       : firstShown_ ? "the program"
                                                     : "the new program") +
                           " ended by itself (" + harness::describe(ended) +
                           "); the watch goes on: save a change to start it again";
        const std::vector<std::string> errors = linesOf(shown_->standardError());
        if (!errors.empty()) {
            text += "; its standard error:";
        }
        say(text);
        for (std::size_t i = 0; i < errors.size() && i < shownErrorLines; ++i) {
            std::cout << "  " << errors[i] << "\n";
        }
        std::cout << std::flush;
        shown_.reset();
        shownBuild_.reset();
    }
}

void Watch::endEverything()
{
    if (shown_) {
        endGently(*shown_);
        shown_.reset();
    }
    // Whatever is left: what the children started and left behind, and anything still ending.
    const auto deadline = Clock::now() + harness::cleanUpLimit;
    while (!harness::childrenOf(getpid()).empty() && Clock::now() < deadline) {
        endOrphans(0);
        std::this_thread::sleep_for(lookInterval);
    }
}

// The display that the program's window goes to: the toolkit's -display option, else DISPLAY.
std::string displayOf(const std::vector<std::string>& toolkitArguments)
{
    for (std::size_t i = 0; i + 1 < toolkitArguments.size(); ++i) {
        if (toolkitArguments[i] == "-display") {
            return toolkitArguments[i + 1];
        }
    }
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0]
                  << " SOURCE_DIR BUILD_DIR [--steps] [TOOLKIT OPTIONS...]\n";
        return 2;
    }
    // No SA_RESTART: a signal cuts the current wait short, and the watch ends at once.
    struct sigaction stop = {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &stop, nullptr);
    }
    // Whatever a child leaves behind becomes the watch's child, to be ended with the rest.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    Options options;
    std::error_code error;
    options.sourceDir = fs::canonical(argv[1], error).string();
    options.buildDir = argv[2];
    options.steps = argc > 3 && std::string(argv[3]) == "--steps";
    options.toolkitArguments.assign(argv + (options.steps ? 4 : 3), argv + argc);
    options.displayName = displayOf(options.toolkitArguments);
    if (error) {
        std::cerr << argv[0] << ": no source tree " << argv[1] << "\n";
        return 2;
    }
    try {
        Watch watch(options);
        return watch.run();
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        endOrphans(0);
        return 2;
    }
}
