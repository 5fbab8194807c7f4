// How long the learner's steps (tools/gallery_steps, behind script/steps) take over the gallery's
// whole first frame, warm: the traced run of the program, every call drawn again and read back,
// each step's picture and each batch's contact sheet written. One run first, uncounted, so that
// the files the runs read are in the page cache; then the rounds, each timed from the tool's start
// to its end.
//   steps_time [--rounds=N]
// Prints the median and the fastest round, in seconds. It reports; it judges no time. The exit
// status is non-zero only if a round could not be run (the message says why).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "statistics.h"
#include "time_limits.h"
#include "time_scale.h"

namespace {

constexpr const char* stepsTool = GALLERY_STEPS_TOOL;
constexpr const char* stepsDirectory = STEPS_BENCH_DIR;

// Runs the tool once on the program as built; its time in seconds, or nullopt (said on standard
// error) if it did not end well.
std::optional<double> stepOnce()
{
    std::filesystem::remove_all(stepsDirectory);
    harness::ChildOptions options;
    options.arguments = {harness::builtBinary(), stepsDirectory};
    const auto start = std::chrono::steady_clock::now();
    harness::ChildProcess tool(stepsTool, options);
    const std::optional<harness::ExitResult> end = tool.waitForExit(harness::stepsRoundLimit);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!end) {
        tool.kill();
        std::cerr << "gallery_steps did not finish in "
                  << harness::describeLimit(harness::stepsRoundLimit) << "\n";
        return std::nullopt;
    }
    if (!end->exited || end->status != 0) {
        std::cerr << "gallery_steps ended with " << harness::describe(*end) << ":\n"
                  << tool.standardOutput() << tool.standardError();
        return std::nullopt;
    }
    return took.count();
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::stoi(argument.substr(9)));
        } else {
            std::cerr << "usage: " << argv[0] << " [--rounds=N]\n";
            return 2;
        }
    }
    try {
        if (!stepOnce()) {
            return 1;
        }
        std::vector<double> seconds;
        for (int round = 0; round < rounds; ++round) {
            const std::optional<double> took = stepOnce();
            if (!took) {
                return 1;
            }
            seconds.push_back(*took);
        }
        std::filesystem::remove_all(stepsDirectory);
        std::printf("Stepping the gallery's first frame (script/steps, warm), %d rounds: median "
                    "%.2f s, fastest %.2f s\n",
                    rounds, bench::median(seconds),
                    *std::min_element(seconds.begin(), seconds.end()));
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 1;
    }
}
