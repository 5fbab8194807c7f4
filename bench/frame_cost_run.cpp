// Running frame_cost as a child: its arguments, its end (a crash or a hang in the driver's
// teardown kept apart from a failure), and its figures.
#include "frame_cost_run.h"

#include <sstream>
#include <stdexcept>

#include "child_process.h"
#include "counted_program.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// The line with which AddressSanitizer begins its report of a deadly signal (SIGSEGV, SIGBUS,
// SIGFPE ...) that it took in place of the kernel's default, before it exits with its status.
constexpr const char* sanitizerCrashReport = "AddressSanitizer:DEADLYSIGNAL";

// The line that frame_cost writes to its standard error once every figure is on its standard
// output, before it closes its window and display.
constexpr const char* figuresWrittenLine = "all_figures_written";
// A run still there after frameCostEndLimit has hung in the driver's teardown.
const std::chrono::milliseconds endingTimeout = harness::frameCostEndLimit;
constexpr std::chrono::milliseconds exitPollInterval{100};

} // namespace

FrameCostRun runFrameCost(const std::string& environment, const FrameCostOptions& options)
{
    harness::ChildOptions run;
    // After the default -geometry +0+0. The repetitions of all the benchmarks run in a random
    // order, so that a change in the machine's load while they run falls on all of them alike.
    run.arguments.insert(
        run.arguments.end(),
        {"--benchmark_format=csv", "--benchmark_min_time=" + std::to_string(options.minimumSeconds),
         "--benchmark_min_warmup_time=" + std::to_string(options.warmUpSeconds),
         "--benchmark_repetitions=" + std::to_string(options.repetitions),
         "--benchmark_report_aggregates_only=true", "--benchmark_enable_random_interleaving=true",
         "--benchmark_filter=" + options.filter});
    if (!environment.empty()) {
        run.wrapper = {"env"};
        std::istringstream assignments(environment);
        for (std::string assignment; assignments >> assignment;) {
            run.wrapper.push_back(assignment);
        }
    }
    harness::ChildProcess process(frameCostBinary(), run);
    const std::chrono::milliseconds limit = options.timeout;
    const auto deadline = Clock::now() + limit;
    std::optional<Clock::time_point> figuresWritten;
    std::optional<harness::ExitResult> exit;
    while (!(exit = process.waitForExit(exitPollInterval))) {
        const auto now = Clock::now();
        if (!figuresWritten &&
            process.standardError().find(figuresWrittenLine) != std::string::npos) {
            figuresWritten = now;
        }
        if (now >= deadline || (figuresWritten && now - *figuresWritten >= endingTimeout)) {
            break;
        }
    }
    const std::string context = process.standardError();
    FrameCostRun result;
    result.environment = environment;
    if (!exit && figuresWritten) {
        process.kill();
        result.crash = "killed here, having hung for " +
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                          Clock::now() - *figuresWritten)
                                          .count()) +
                       " s in its teardown";
    } else if (exit && !exit->exited) {
        result.crash = describe(*exit);
    } else if (exit && exit->status != 0 &&
               context.find(sanitizerCrashReport) != std::string::npos) {
        result.crash = "stopped by AddressSanitizer on a deadly signal";
    } else if (!exit || exit->status != 0) {
        throw std::runtime_error("frame_cost " + environment + " failed: " +
                                 (exit ? describe(*exit)
                                       : "still running after " + harness::describeLimit(limit) +
                                             ", when a run of this length takes a few seconds") +
                                 "\n" + context);
    }
    static_cast<FrameCostFigures&>(result) =
        readFrameCostOutput(process.standardOutput(), context, options.repetitions);
    return result;
}

} // namespace bench
