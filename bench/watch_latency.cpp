// How soon the watch mode of script/run shows a saved change: from a one-line change saved in
// scene/gallery.cpp to the first frame of the new program's window, warm, and how much of it is
// the compiler's. A report, not a test.
//
//   watch_latency [--rounds=N] [--tree=DIR] [--time-limit=N]
//
// It runs script/run --watch on a copy of the tree (DIR, kept between runs so that a later run
// is warm from the start) in a private X server, and saves N changes in turn (the triangle's apex
// moved down, then back: a change and a revert), after one unmeasured round. Each round is timed
// from the save to the first frame that shows it, polled at one pixel; the watch's build in the
// round is split into the compiler, the linker and the rest by bench/timed-step, which the copy's
// build puts in front of each compile and link command. The medians, lowest and highest of each
// part are printed. --time-limit ends the run after N seconds with a message that says what it
// was measuring; under ctest, the limit that ctest hands the test (harness/processes/run_limit.h)
// does the same when no --time-limit is given.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "child_process.h"
#include "lit_square.h"
#include "run_limit.h"
#include "scene_mapping.h"
#include "source_copy.h"
#include "statistics.h"
#include "time_limits.h"
#include "time_scale.h"
#include "x_server.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* sourceDir = TAVRILON_SOURCE_DIR;
constexpr const char* timedStep = TIMED_STEP;

// How often the window is looked at while a round is timed: a pixel read costs a round trip.
constexpr std::chrono::milliseconds pollInterval{1};
// Past these, the round or the first build is given up on, and the run fails.
const std::chrono::milliseconds roundLimit = harness::latencyRoundLimit;
const std::chrono::milliseconds firstBuildLimit = harness::latencyFirstBuildLimit;

// The one-line change, and a point that it lights: inside the triangle's new tip, 0.07 above
// its new apex and 0.08 below the old one, where nothing else is drawn; the pixels round it are
// inside the tip too or dark in the gallery.
constexpr const char* apexLine = "glVertex3f(0.35f, 0.6f, 0.0f);";
constexpr const char* movedApexLine = "glVertex3f(0.35f, 0.45f, 0.0f);";
constexpr double tipX = 0.35;
constexpr double tipY = 0.52;
// Where the axes cross: lit in every frame of either version, dark before the first.
constexpr double centreX = 0.0;
constexpr double centreY = 0.0;

// The watch's lines that the run reads.
constexpr const char* roundEnd = "watch: waiting for the next save";
const std::regex builtLine(R"(watch: built in ([0-9.]+) s)");

struct Options {
    int rounds = 10;
    std::string tree = TAVRILON_BENCH_TREE;
    std::optional<std::chrono::milliseconds> timeLimit; // none: the one ctest hands it, if any
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--rounds=", 0) == 0) {
            options.rounds = std::max(1, std::stoi(argument.substr(9)));
        } else if (argument.rfind("--tree=", 0) == 0) {
            options.tree = argument.substr(7);
        } else if (argument.rfind("--time-limit=", 0) == 0) {
            options.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::duration<double>(std::stod(argument.substr(13))));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds=N] [--tree=DIR] [--time-limit=N]\n", argv[0]);
            return false;
        }
    }
    return true;
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether any pixel of a small square of the window, around a scene point, is white; nullopt
// if the window cannot be read (it is gone, or not mapped yet).
std::optional<bool> litAround(harness::XConnection& x, Window window, double sceneX, double sceneY)
{
    // Two pixels each way: a line on a pixel edge may take either side (docs/expected-picture.md).
    constexpr int reach = 2;
    const scene_mapping::WindowPoint at = scene_mapping::sceneToWindow(sceneX, sceneY);
    const int column = static_cast<int>(at.x) - reach;
    const int row = scene_mapping::imageRow(static_cast<int>(at.y)) - reach;
    return bench::squareLit(x, window, column, row, 2 * reach + 1);
}

// Waits until the window on the screen has drawn a frame with the tip lit or dark as asked:
// the new program's first frame, since the old one shows the other. The time it came, or
// nullopt past the limit.
std::optional<Clock::time_point> waitForFirstFrame(harness::XConnection& x, bool tipLit,
                                                   harness::ChildProcess& watch)
{
    const auto deadline = Clock::now() + roundLimit;
    while (Clock::now() < deadline && watch.running()) {
        if (const std::optional<Window> window = x.findWindow()) {
            const std::optional<bool> drawn = litAround(x, *window, centreX, centreY);
            const std::optional<bool> tip = litAround(x, *window, tipX, tipY);
            if (drawn == true && tip == tipLit) {
                return Clock::now();
            }
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return std::nullopt;
}

int count(const std::string& text, const std::string& what)
{
    int found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++found;
    }
    return found;
}

// Waits until the watch has printed the end of that many rounds; false past the limit.
bool waitForRoundsEnded(harness::ChildProcess& watch, int rounds, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (count(watch.standardOutput(), roundEnd) < rounds) {
        if (Clock::now() >= deadline || !watch.running()) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// One measured round, in milliseconds.
struct Round {
    double toFrame = 0.0;  // the save to the first frame of the new window
    double toReport = 0.0; // the save to the end of the report
    double build = 0.0;    // the watch's build, as it says
    double compiler = 0.0; // of which compiling (scene/gallery.cpp)
    double linker = 0.0;   // and linking the program
};

// The compile and link times that timed-step wrote for one round.
void readSteps(const fs::path& log, Round& round)
{
    std::istringstream lines(readFile(log));
    long microseconds = 0;
    std::string output;
    while (lines >> microseconds >> output) {
        (output.size() > 2 && output.compare(output.size() - 2, 2, ".o") == 0 ? round.compiler
                                                                              : round.linker) +=
            static_cast<double>(microseconds) / 1000.0;
    }
}

std::string figures(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char text[96];
    std::snprintf(text, sizeof text, "%7.0f ms  (%.0f to %.0f)", bench::median(sorted),
                  sorted.empty() ? 0.0 : sorted.front(), sorted.empty() ? 0.0 : sorted.back());
    return text;
}

int run(const Options& options)
{
    harness::XServer::shared(); // a private X server; DISPLAY names it from here on
    harness::XConnection x;
    const fs::path tree = options.tree;
    harness::noteStep("measuring the copy of the tree");
    harness::mirrorSourceTree(sourceDir, tree.string());
    const fs::path gallery = tree / "scene" / "gallery.cpp";
    const std::string original = readFile(gallery);
    const auto apex = original.find(apexLine);
    if (apex == std::string::npos) {
        throw std::runtime_error(std::string("no \"") + apexLine + "\" in " + gallery.string());
    }
    const std::string moved =
        original.substr(0, apex) + movedApexLine + original.substr(apex + std::strlen(apexLine));

    // The copy's build-compare/, as script/run configures it, with each compile and link
    // command timed.
    const fs::path build = tree / "build-compare";
    if (!fs::exists(build / "CMakeCache.txt")) {
        harness::noteStep("measuring the configuration of the copy's build");
        harness::ChildOptions configure;
        configure.arguments = {"-S",
                               tree.string(),
                               "-B",
                               build.string(),
                               "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                               std::string("-DCMAKE_CXX_COMPILER_LAUNCHER=") + timedStep,
                               std::string("-DCMAKE_CXX_LINKER_LAUNCHER=") + timedStep};
        harness::ChildProcess cmake("cmake", configure);
        const auto ended = cmake.waitForExit(firstBuildLimit);
        if (!ended || !ended->exited || ended->status != 0) {
            throw std::runtime_error("configuring " + build.string() +
                                     " failed: " + cmake.standardError());
        }
    }
    const fs::path steps = build / "watch-steps.log";
    setenv("TAVRILON_STEP_LOG", steps.c_str(), 1);

    harness::noteStep("measuring the watch's first build");
    harness::ChildOptions watchOptions;
    watchOptions.arguments = {"--watch", "-geometry", "+0+0"};
    harness::ChildProcess watch((tree / "script" / "run").string(), watchOptions);
    if (!waitForRoundsEnded(watch, 1, firstBuildLimit)) {
        throw std::runtime_error("the watch's first round did not end; it printed:\n" +
                                 watch.standardOutput() + watch.standardError());
    }
    // The rounds wait for a change of the gallery to show: the program as it is must draw the
    // gallery, as the learner's command that the watch ran on it says.
    if (watch.standardOutput().find("\nunchanged: ") == std::string::npos) {
        throw std::runtime_error("the program as built is not the gallery, so no change can be "
                                 "timed; the watch printed:\n" +
                                 watch.standardOutput());
    }

    std::vector<Round> rounds;
    // One unmeasured round first: the first incremental build reads what the full one left.
    for (int i = 0; i <= options.rounds; ++i) {
        harness::noteStep("measuring round " + std::to_string(i) + " of the watch");
        const bool change = i % 2 == 0;
        const int ended = count(watch.standardOutput(), roundEnd);
        const std::size_t before = watch.standardOutput().size();
        fs::remove(steps);
        const auto saved = Clock::now();
        writeFile(gallery, change ? moved : original);
        const std::optional<Clock::time_point> shown = waitForFirstFrame(x, change, watch);
        if (!shown || !waitForRoundsEnded(watch, ended + 1, roundLimit)) {
            throw std::runtime_error("round " + std::to_string(i) +
                                     " did not show its picture; the watch printed:\n" +
                                     watch.standardOutput().substr(before));
        }
        Round round;
        round.toFrame = std::chrono::duration<double, std::milli>(*shown - saved).count();
        round.toReport = millisecondsSince(saved);
        const std::string printed = watch.standardOutput().substr(before);
        std::smatch built;
        if (std::regex_search(printed, built, builtLine)) {
            round.build = std::stod(built[1].str()) * 1000.0;
        }
        readSteps(steps, round);
        if (i > 0) {
            rounds.push_back(round);
        }
    }
    kill(-watch.pid(), SIGINT);
    watch.waitForExit(roundLimit);
    writeFile(gallery, original);

    using Figure = double Round::*; // one of a round's figures, e.g. &Round::build
    const auto column = [&](Figure part) {
        std::vector<double> values;
        for (const Round& round : rounds) {
            values.push_back(round.*part);
        }
        return figures(values);
    };
    std::printf(
        "The watch mode: a one-line change saved in scene/gallery.cpp, %zu rounds after one "
        "unmeasured, warm\n(median, lowest to highest):\n\n",
        rounds.size());
    std::printf("  saved to the new window's first frame   %s\n", column(&Round::toFrame).c_str());
    std::printf("    of which the watch's build            %s\n", column(&Round::build).c_str());
    std::printf("      the compiler (scene/gallery.cpp)    %s\n", column(&Round::compiler).c_str());
    std::printf("      the linker (the program)            %s\n", column(&Round::linker).c_str());
    std::printf("  saved to the end of the report          %s\n", column(&Round::toReport).c_str());
    std::printf(
        "\nThe rest of the way to the first frame: the watch's pause after a save (150 ms), "
        "cmake and make around\nthe compiler, ending the old program and starting the new "
        "one. The build's figure is the watch's own,\nto the 10 ms it prints.\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    if (!options.timeLimit) {
        options.timeLimit = harness::handedTimeLimit();
    }
    if (options.timeLimit && options.timeLimit->count() > 0) {
        harness::limitRunTime("watch_latency", *options.timeLimit);
    }
    try {
        return run(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
}
