// Each program started on its own, its window's centre polled until the first frame shows.
#include "start_up.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "child_process.h"
#include "counted_program.h"
#include "lit_square.h"
#include "run_limit.h"
#include "time_scale.h"
#include "x_window.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::microseconds startUpPollInterval{500};
constexpr std::chrono::milliseconds settleBetweenRuns{100};

// The title of the minimal program's window.
constexpr const char* minimalTitle = "tavrilon minimal window";

double startUpOnce(harness::XConnection& x, const std::string& program, const std::string& title)
{
    const auto start = Clock::now();
    std::chrono::duration<double, std::milli> elapsed{};
    {
        harness::ChildProcess process(program, {});
        std::optional<Window> window;
        for (;;) {
            if (!process.running()) {
                throw std::runtime_error(program + " ended before it drew anything, with " +
                                         harness::describe(*process.waitForExit({})));
            }
            if (!window) {
                window = x.findWindow(title);
            }
            if (window && centreLit(x, *window)) {
                break;
            }
            if (Clock::now() - start > harness::benchProgramLimit) {
                throw std::runtime_error(program + " drew nothing in its window in " +
                                         harness::describeLimit(harness::benchProgramLimit));
            }
            std::this_thread::sleep_for(startUpPollInterval);
        }
        elapsed = Clock::now() - start;
    } // the program is killed here, and the server is given a moment before the next one
    std::this_thread::sleep_for(settleBetweenRuns);
    return elapsed.count();
}

} // namespace

StartUp measureStartUp(int runs)
{
    harness::XConnection x;
    StartUp result;
    // One run of each first, not counted: it brings the programs and libraries into the cache.
    startUpOnce(x, harness::demoBinary(), harness::demoTitle);
    startUpOnce(x, minimalWindowBinary(), minimalTitle);
    for (int run = 0; run < runs; ++run) {
        result.demoMs.push_back(startUpOnce(x, harness::demoBinary(), harness::demoTitle));
        result.minimalMs.push_back(startUpOnce(x, minimalWindowBinary(), minimalTitle));
    }
    return result;
}

} // namespace bench
