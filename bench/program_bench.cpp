// Measures the demo side by side with the bare minimum, in a private X server, and prints the
// performance table: frame cost, the whole program's frame rate, start-up, memory, key latency
// and the soak's figures.
//
//   program_bench [--quick] [--soak-seconds=N] [--seed=N] [--time-limit=N]
//
// --quick makes every measurement as short as it can be while still running it (the test suite
// runs that); the figures are then not worth reading. --time-limit ends the run after N seconds
// with a message naming the measurement it was taking; under ctest, the limit that ctest hands
// the test (harness/processes/run_limit.h) does the same when no --time-limit is given. The exit
// status is non-zero only if a measurement could not be taken (the message says which, and why),
// the soak's among them when the program ends in it; no time is ever judged, and what the soak must
// not lose is the soak test's to judge (tests/soak/). A driver that crashes frame_cost, or hangs it
// as it ends (the no-op driver of Mesa 25 does either), is shown in the table as crashed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sched.h>

#include "frame_cost_output.h"
#include "frame_cost_run.h"
#include "program_run.h"
#include "run_limit.h"
#include "soak_report.h"
#include "soak_run.h"
#include "start_up.h"
#include "statistics.h"
#include "x_server.h"

namespace {

struct Options {
    bool quick = false;
    double soakSeconds = 120.0;
    // Tells a soak length that was asked for from the default, so that "--quick --soak-seconds=5"
    // still soaks for 5 seconds while "--quick" alone drops the soak.
    bool soakSecondsGiven = false;
    unsigned int seed = 1;
    std::optional<std::chrono::milliseconds> timeLimit; // none: the one ctest hands it, if any
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto valueOf = [&](const std::string& option) {
            return argument.substr(option.size());
        };
        if (argument == "--quick") {
            options.quick = true;
        } else if (argument.rfind("--soak-seconds=", 0) == 0) {
            options.soakSeconds = std::stod(valueOf("--soak-seconds="));
            options.soakSecondsGiven = true;
        } else if (argument.rfind("--seed=", 0) == 0) {
            options.seed = static_cast<unsigned int>(std::stoul(valueOf("--seed=")));
        } else if (argument.rfind("--time-limit=", 0) == 0) {
            options.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::duration<double>(std::stod(valueOf("--time-limit="))));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--soak-seconds=N] [--seed=N] [--time-limit=N]\n",
                         argv[0]);
            return false;
        }
    }
    if (options.quick && !options.soakSecondsGiven) {
        options.soakSeconds = 0.0;
    }
    return true;
}

// ---- The machine ----

int usableCores()
{
    // The affinity mask holds the cores that this process may run on, which can be fewer than the
    // machine has; that is the number that bears on the figures. 0 means that the mask could not
    // be read.
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

// Takes the first "model name" line, as the file repeats it for each logical processor. Where the
// file cannot be opened or has no such line, as on some architectures, the table says "unknown".
std::string cpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            // The value follows the colon and one space, hence the 2.
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown";
}

// ---- Formatting ----

std::string format(const char* pattern, double value)
{
    // Patterns must hold a single conversion for a double. Longer text than the buffer is cut by
    // snprintf, not written past its end, so patterns are to stay short.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Expects microseconds, which is the unit of the frame benchmarks but not of
// frame_record_bookkeeping, given in nanoseconds. Negative values are welcome, since differences
// between drivers come through here too.
std::string micro(double microseconds)
{
    return format("%.0f µs", microseconds);
}

std::string fps(double framesPerSecond)
{
    return format("%.0f fps", framesPerSecond);
}

// Takes a double so that medians and maxima can be passed as they come; the singular is chosen on
// the value before it is rounded.
std::string frameCount(double frames)
{
    return format("%.0f", frames) + (frames == 1.0 ? " frame" : " frames");
}

std::string ratio(double value)
{
    return format("%.2f", value);
}

// "met", or by how much a figure misses its bound.
std::string verdict(bool met, double missedBy)
{
    // missedBy is a fraction of the bound, so 0.05 reads "missed by 5 %". It is ignored when the
    // bound is met, which lets callers pass their formula unconditionally even though it is then
    // zero or negative.
    return met ? "met" : "missed by " + format("%.0f %%", missedBy * 100.0);
}

// Starts from 0, so an empty list gives 0 and a list of negative values would too; it is meant for
// times and frame counts.
double maximum(const std::vector<double>& values)
{
    double result = 0.0;
    for (const double value : values) {
        result = std::max(result, value);
    }
    return result;
}

// ---- The tables ----

// The drivers that the frame benchmarks run under, each taking away a part of the frame.
struct Driver {
    const char* label;
    // Assignments separated by spaces, which runFrameCost splits and hands to env one by one:
    // "LP_NUM_THREADS=0 LP_NO_RAST=1" becomes two arguments. An empty string runs frame_cost
    // without env.
    const char* environment; // what frame_cost is run with
};
// The order matters: main runs the drivers in this order and appends each result, so a result is
// found at its driver's place. A driver added or moved here needs the same change in DriverIndex.
constexpr Driver drivers[] = {
    {"llvmpipe", ""},
    {"llvmpipe on the program's thread (LP_NUM_THREADS=0)", "LP_NUM_THREADS=0"},
    {"llvmpipe on the program's thread, no rasteriser (LP_NUM_THREADS=0 LP_NO_RAST=1)",
     "LP_NUM_THREADS=0 LP_NO_RAST=1"},
    {"llvmpipe, no rasteriser (LP_NO_RAST=1)", "LP_NO_RAST=1"},
    {"no-op driver (GALLIUM_NOOP=1)", "GALLIUM_NOOP=1"},
};
// Their places in the table above.
enum DriverIndex : std::size_t {
    // These values index the results as well as the drivers. The plain driver supplies the
    // summary's in-process figures, and a crash under it ends the run.
    plain,
    oneThread,
    oneThreadNoRaster,
    noRaster,
    noopDriver,
};

using FrameCostRuns = std::vector<bench::FrameCostRun>; // one per driver, in their order

// A figure that the tables cannot do without.
double wall(const bench::FrameCostRun& run, const char* name)
{
    if (const auto figure = bench::figureOf(run.wallTime, name)) {
        return *figure;
    }
    throw std::runtime_error("frame_cost " + run.environment + " gave no figure for " + name +
                             (run.crash.empty() ? "" : ": " + run.crash));
}

// A cell of the driver table: the figure, or that the driver crashed before it was taken.
std::string cell(const std::optional<double>& microseconds)
{
    // A gap is read as a crash because runFrameCost returns a failed run only when it crashed or
    // hung at its end, and throws on other failures.
    return microseconds ? micro(*microseconds) : "crashed";
}

// Wall time per frame of each kind, under each driver, and what their differences say.
void printFrameCost(const FrameCostRuns& runs)
{
    // name is the benchmark's key in the run's figures, as runFrameCost stores it without the
    // suffixes; what is the text of the table's first column.
    struct Row {
        const char* name;
        const char* what;
    };
    // The first row also serves below in the test of whether a crashed run had its figures.
    constexpr Row rows[] = {
        {"clear_flush", "clear + flush + glFinish (the baseline)"},
        {"clear_setup_axes", "clear + set-up + axes + flush + glFinish"},
        {"display", "display() + glFinish (the whole frame)"},
        {"display_no_finish", "display() alone, without glFinish, as the program calls it"},
        {"display_glut_loop", "display() through GLUT's event loop (glutMainLoopEvent)"},
        {"clear_flush_no_finish", "clear + flush, as the minimal program"},
    };
    std::printf("| frame, median wall time |");
    for (const Driver& driver : drivers) {
        std::printf(" %s |", driver.label);
    }
    std::printf("\n|---|");
    // One right-aligned column per driver. The rows below loop over runs instead, which gives the
    // same number of columns because main stores one run for each driver.
    for (std::size_t i = 0; i < std::size(drivers); ++i) {
        std::printf("---:|");
    }
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("| %s |", row.what);
        for (const bench::FrameCostRun& run : runs) {
            std::printf(" %s |", cell(bench::figureOf(run.wallTime, row.name)).c_str());
        }
        std::printf("\n");
    }
    // Read from cpuTime, unlike the rows above. It adds up the work of all threads, so where
    // llvmpipe rasterises on several at once it can be larger than the wall time of the same
    // frame.
    std::printf("| CPU time of all the process's threads per display() + glFinish |");
    for (const bench::FrameCostRun& run : runs) {
        std::printf(" %s |", cell(bench::figureOf(run.cpuTime, "display")).c_str());
    }
    std::printf("\n\n");
    // A driver that crashes on one Mesa release is shown as such, and the rest goes on.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i].crash.empty()) {
            // A run counts as complete when it has both clear_flush and the bookkeeping figure.
            // This tells a driver that crashed while closing, with its column filled, from one
            // that left cells marked crashed.
            const bool complete = bench::figureOf(runs[i].wallTime, rows[0].name) &&
                                  bench::figureOf(runs[i].wallTime, "frame_record_bookkeeping");
            // The crash text completes the sentence, as in "frame_cost was killed by signal 11
            // after its figures were taken, as it ended". The version is empty if the run ended
            // before reporting it.
            std::printf("Under %s, %s, frame_cost was %s %s.\n\n", drivers[i].label,
                        runs[i].version.empty() ? "this Mesa" : runs[i].version.c_str(),
                        runs[i].crash.c_str(),
                        complete ? "after its figures were taken, as it ended"
                                 : "before the figures marked crashed were taken");
        }
    }

    // Each difference needs both figures; one of a crashed driver is not there.
    const auto differences = [&](const char* what, DriverIndex from, const char* fromFrame,
                                 DriverIndex to, const char* toFrame) {
        // The result is the first figure less the second: 450 µs and 150 µs print "300 µs". A
        // negative result means that the second frame was the slower one.
        const auto minuend = bench::figureOf(runs[from].wallTime, fromFrame);
        const auto subtrahend = bench::figureOf(runs[to].wallTime, toFrame);
        const std::string difference = minuend && subtrahend ? micro(*minuend - *subtrahend)
                                                             : "not measured, a driver crashed";
        std::printf("- %s: %s\n", what, difference.c_str());
    };
    // The no-op figure, presenting, rasterising and spreading add up to about this total. With
    // display at 50, 150, 450 and 300 µs under no-op, one thread without rasteriser, one thread
    // and plain, and clear_flush at 10 and 110 µs under the first two, they give 50 + 100 + 300 -
    // 150 = 300. The sum is exact only if display costs as much more than clear_flush under both
    // of those drivers, here 40 µs.
    std::printf("Where a display() frame's %s goes, from the differences:\n\n",
                micro(wall(runs[plain], "display")).c_str());
    std::printf("- the program's own code and Mesa's GL front end, every call made and nothing "
                "drawn: %s\n",
                cell(bench::figureOf(runs[noopDriver].wallTime, "display")).c_str());
    // Clear and flush stand on both sides, so the calls' own cost, which the no-op driver shows,
    // drops out and the presenting remains.
    differences("presenting a 600 x 600 frame to the X server (one thread, nothing rasterised, "
                "less the no-op driver's clear and flush)",
                oneThreadNoRaster, "clear_flush", noopDriver, "clear_flush");
    // Both sides run on the program's thread, so they differ in the rasterising alone and no
    // hand-over between threads gets into the figure.
    differences("rasterising the clear, axes and gallery on one thread", oneThread, "display",
                oneThreadNoRaster, "display");
    // A part of the line above, not a further share of the frame.
    differences("of which the clear alone", oneThread, "clear_flush", oneThreadNoRaster,
                "clear_flush");
    // Negative when the threads help: 300 µs with them against 450 µs without prints "-150 µs".
    differences("spreading the rasterising over llvmpipe's threads instead", plain, "display",
                oneThread, "display");
    // Neither side rasterises, so what is left is the price of using the threads at all.
    differences("llvmpipe's threads with nothing to rasterise", noRaster, "display",
                oneThreadNoRaster, "display");
    // Neither benchmark calls glFinish, so the difference is not blurred by waiting for the
    // renderer in one of them.
    differences("GLUT's event loop around the frame (events, the redisplay request)", plain,
                "display_glut_loop", plain, "display_no_finish");
    differences("what the axes and the gallery add to the baseline", plain, "display", plain,
                "clear_flush");
    // The clear, the set-up and the axes are in both frames and cancel out, which leaves the
    // gallery.
    differences("of which the gallery", plain, "display", plain, "clear_setup_axes");
    // Printed without micro because this benchmark's figure is in nanoseconds.
    std::printf("- the frame counter's bookkeeping, added to each frame of a counted program: "
                "%.0f ns\n\n",
                wall(runs[plain], "frame_record_bookkeeping"));
}

// "84124 kB after 1000 frames, +0 after 5000, ...": the growth from the first point on, then
// the range seen in between.
std::string memoryTrail(const bench::Memory& memory)
{
    const auto& points = memory.points;
    std::string text;
    for (const auto& [frames, kilobytes] : points) {
        if (text.empty()) {
            text = std::to_string(kilobytes) + " kB after " + std::to_string(frames) + " frames";
        } else {
            // Measured from the first point, not from the previous one: 84124, 84130 and 84130 kB
            // read "+6" twice, which means no growth between the last two.
            const long growth = kilobytes - points.front().second;
            // Only the plus sign is added here, as to_string writes the minus itself.
            text += ", " + std::string(growth >= 0 ? "+" : "") + std::to_string(growth) +
                    " after " + std::to_string(frames);
        }
    }
    // The range comes from the regular looks at the memory as well as from the points, so a rise
    // that was over by the next point still shows.
    return text + "; in between " + std::to_string(memory.lowestKb) + " to " +
           std::to_string(memory.highestKb) + " kB, down " + std::to_string(memory.falls) +
           " times";
}

// The in-process loop's rate around the counts from outside: the mean of the runs before and
// after them.
double loopRate(const bench::FrameRate& rate)
{
    // Averaging the two sides cancels a steady drift of the machine's load: 1000 fps before and
    // 1100 after give 1050, about what the loop would have reached during the counts.
    return (rate.loopBefore + rate.loopAfter) / 2.0;
}

// Both runs are shown beside their mean, so that a reader can see when the load changed too much
// for the ratio to mean anything.
std::string loopText(const bench::FrameRate& rate)
{
    return fps(loopRate(rate)) + " (" + format("%.0f", rate.loopBefore) + " before, " +
           format("%.0f", rate.loopAfter) + " after)";
}

// Needs at least one point; measureMemory adds one for each entry of memoryAfterFrames, which is
// not empty in either setting that main uses. Negative if the memory shrank.
long memoryGrowth(const bench::Memory& memory)
{
    return memory.points.back().second - memory.points.front().second;
}

void printSummary(const FrameCostRuns& runs, const bench::ProgramRun& program,
                  const bench::StartUp& startUp)
{
    const double display = wall(runs[plain], "display");
    const double baseline = wall(runs[plain], "clear_flush");
    const double outside = bench::median(program.demoRate.outside);
    const double minimalOutside = bench::median(program.minimalRate.outside);
    const double outsideRatio = outside / loopRate(program.demoRate);
    const double minimalRatio = minimalOutside / loopRate(program.minimalRate);
    const double demoStart = bench::median(startUp.demoMs);
    const double minimalStart = bench::median(startUp.minimalMs);
    const double startRatio = minimalStart > 0.0 ? demoStart / minimalStart : 0.0;
    const long growth = memoryGrowth(program.demoMemory);

    std::printf("| figure | tavrilon | bare minimum | ratio | target |\n");
    std::printf("|---|---|---|---:|---|\n");
    std::printf("| frame cost, in-process, each frame ended by glFinish | display(): %s (%s) | "
                "clear + flush: %s (%s) | %s | reported |\n",
                micro(display).c_str(), fps(1e6 / display).c_str(), micro(baseline).c_str(),
                fps(1e6 / baseline).c_str(), ratio(display / baseline).c_str());
    std::printf("| whole program's frame rate, counted from outside (median of %zu counts of %.1f "
                "s), against the in-process loop of its frame run just before and after | %s; loop "
                "of display(): %s | minimal program: %s; loop of clear + flush: %s; ratio %s | %s "
                "| >= 0.95: %s |\n",
                program.demoRate.outside.size(), program.fpsWindowSeconds, fps(outside).c_str(),
                loopText(program.demoRate).c_str(), fps(minimalOutside).c_str(),
                loopText(program.minimalRate).c_str(), ratio(minimalRatio).c_str(),
                ratio(outsideRatio).c_str(),
                verdict(outsideRatio >= 0.95, 1.0 - outsideRatio / 0.95).c_str());
    std::printf("| start-up, process start to the first frame drawn in the window, median of %zu "
                "| %s | minimal program: %s | %s | <= 1.2: %s |\n",
                startUp.demoMs.size(), format("%.1f ms", demoStart).c_str(),
                format("%.1f ms", minimalStart).c_str(), ratio(startRatio).c_str(),
                verdict(startRatio <= 1.2, startRatio / 1.2 - 1.0).c_str());
    std::printf("| of which the first frame (in-process, ended by glFinish; the renderer compiles "
                "its code for each new kind of drawing) | first display(): %s, the second: %s | "
                "first clear + flush: %s | | |\n",
                micro(runs[plain].firstDisplay).c_str(), micro(runs[plain].secondDisplay).c_str(),
                micro(runs[plain].firstClearFlush).c_str());
    std::printf("| resident memory (VmRSS), growth from the first point | %s | minimal program: "
                "%s | | 0 growth: %s |\n",
                memoryTrail(program.demoMemory).c_str(), memoryTrail(program.minimalMemory).c_str(),
                growth == 0 ? "met" : ("missed, " + std::to_string(growth) + " kB").c_str());
    std::vector<double> frames(program.keyLatency.frames.begin(), program.keyLatency.frames.end());
    std::vector<double> delivery(program.keyLatency.deliveryFrames.begin(),
                                 program.keyLatency.deliveryFrames.end());
    const double worstFrames = maximum(frames);
    std::printf("| key latency, XTest arrow press to the first frame drawn with the new offset "
                "(%zu presses) | median %s, %s; worst %s, %s; the pan seen in the pixels after "
                "%d | | | <= 2 frames: %s |\n",
                frames.size(), frameCount(bench::median(frames)).c_str(),
                format("%.2f ms", bench::median(program.keyLatency.ms)).c_str(),
                frameCount(worstFrames).c_str(),
                format("%.2f ms", maximum(program.keyLatency.ms)).c_str(),
                program.keyLatency.pansSeenInPixels,
                verdict(worstFrames <= 2.0, worstFrames / 2.0 - 1.0).c_str());
    std::vector<double> afterQueue;
    for (std::size_t i = 0; i < frames.size() && i < delivery.size(); ++i) {
        afterQueue.push_back(frames[i] - delivery[i]);
    }
    std::printf("| of which before the program took the press from its event queue | median %s, "
                "%s; worst %s, %s | | | |\n",
                frameCount(bench::median(delivery)).c_str(),
                format("%.2f ms", bench::median(program.keyLatency.deliveryMs)).c_str(),
                frameCount(maximum(delivery)).c_str(),
                format("%.2f ms", maximum(program.keyLatency.deliveryMs)).c_str());
    std::printf("| and from the event queue to the frame with the new offset | median %s; worst %s "
                "| | | |\n",
                frameCount(bench::median(afterQueue)).c_str(),
                frameCount(maximum(afterQueue)).c_str());
    std::printf("| q, after all of this | %s | | | exit status 0 |\n\n",
                program.quit ? harness::describe(*program.quit).c_str() : "still running");
}

// The soak's figures: the keys, the rate of what was sent and the frames drawn meanwhile, and the
// memory at 600 x 600 through it.
void printSoak(const soak::SoakResult& result)
{
    std::printf("Soak, %.0f s:\n\n%s\n", result.seconds, soak::describe(result).c_str());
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
        harness::limitRunTime("program_bench", *options.timeLimit);
    }
    try {
        // Every program below, and this one, talks to the same private server.
        harness::noteStep("starting the X server");
        harness::XServer::shared();
        bench::FrameCostOptions frameCost;
        bench::ProgramRunOptions programRun;
        int startUpRuns = 9;
        if (options.quick) {
            frameCost.timeout = harness::quickFrameCostLimit;
            frameCost.minimumSeconds = 0.01;
            frameCost.warmUpSeconds = 0.0;
            frameCost.repetitions = 1;
            programRun.fpsWindows = 1;
            programRun.fpsWindowSeconds = 0.3;
            programRun.loop = frameCost;
            programRun.memoryAfterFrames = {100, 300};
            programRun.latencyPresses = 4;
            startUpRuns = 1;
        }
        FrameCostRuns runs;
        for (const Driver& driver : drivers) {
            harness::noteStep(std::string("measuring the frame cost under ") + driver.label);
            runs.push_back(bench::runFrameCost(driver.environment, frameCost));
        }
        // The other drivers take the frame apart; the figures of the real one are the table.
        if (!runs[plain].crash.empty()) {
            throw std::runtime_error("frame_cost under llvmpipe was " + runs[plain].crash);
        }
        harness::noteStep("measuring the start-up of the demo and of the minimal program");
        const bench::StartUp startUp = bench::measureStartUp(startUpRuns);
        const bench::ProgramRun program = bench::measureProgram(programRun);

        std::printf("Measured on %d cores (%s), %s, %s, in a private Xvfb 1280x1024x24.\n\n",
                    usableCores(), cpuModel().c_str(), runs[plain].renderer.c_str(),
                    runs[plain].version.c_str());
        printSummary(runs, program, startUp);
        printFrameCost(runs);
        bool passed = program.quit && program.quit->exited && program.quit->status == 0;
        if (options.soakSeconds > 0.0) {
            const soak::SoakResult soakRun = soak::runSoak(options.soakSeconds, options.seed);
            printSoak(soakRun);
            passed = passed && soakRun.aliveThroughout;
        }
        std::fflush(stdout);
        return passed ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "program_bench: %s\n", error.what());
        return 1;
    }
}
