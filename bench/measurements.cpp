// How each figure of the performance table is taken.
#include "measurements.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "counted_program.h"
#include "frame_record.h"
#include "lit_square.h"
#include "run_limit.h"
#include "scene_mapping.h"
#include "time_scale.h"
#include "x_window.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

const std::chrono::milliseconds programTimeout = harness::benchProgramLimit;
constexpr std::chrono::microseconds startUpPollInterval{500};
constexpr std::chrono::milliseconds settleBetweenRuns{100};
constexpr std::chrono::milliseconds memoryPollInterval{100};

// The window's size and the title of each program.
constexpr int windowSide = scene_mapping::defaultWindowSize;
constexpr const char* minimalTitle = "tavrilon minimal window";

// The line with which AddressSanitizer begins its report of a deadly signal (SIGSEGV, SIGBUS,
// SIGFPE ...) that it took in place of the kernel's default, before it exits with its status.
constexpr const char* sanitizerCrashReport = "AddressSanitizer:DEADLYSIGNAL";

// The line that frame_cost writes to its standard error once every figure is on its standard
// output, before it closes its window and display.
constexpr const char* figuresWrittenLine = "all_figures_written";
// A run still there after frameCostEndLimit has hung in the driver's teardown.
const std::chrono::milliseconds endingTimeout = harness::frameCostEndLimit;
constexpr std::chrono::milliseconds exitPollInterval{100};

// frame_cost's benchmarks report under NAME/process_time/real_time, and with repetitions the
// median under that name followed by _median.
std::string baseName(std::string name)
{
    for (const std::string suffix : {"_median", "/process_time/real_time"}) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.erase(name.size() - suffix.size());
        }
    }
    return name;
}

std::vector<std::string> splitCsv(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// The value of a "key: value" line of the run's context, as Google Benchmark prints it.
std::string contextValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + ": ", 0) == 0) {
            return line.substr(key.size() + 2);
        }
    }
    return "";
}

// Whether the pixels at the window's centre, where the demo's axes cross and where the minimal
// program's white clear shows, hold any white yet. False while the window cannot be read.
bool centreDrawn(harness::XConnection& x, Window window)
{
    constexpr int probeSide = 3;
    constexpr int corner = windowSide / 2 - 1;
    return squareLit(x, window, corner, corner, probeSide).value_or(false);
}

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
            if (window && centreDrawn(x, *window)) {
                break;
            }
            if (Clock::now() - start > programTimeout) {
                throw std::runtime_error(program + " drew nothing in its window in " +
                                         harness::describeLimit(programTimeout));
            }
            std::this_thread::sleep_for(startUpPollInterval);
        }
        elapsed = Clock::now() - start;
    } // the program is killed here, and the server is given a moment before the next one
    std::this_thread::sleep_for(settleBetweenRuns);
    return elapsed.count();
}

bool isWhiteNear(const harness::Image& frame, scene_mapping::WindowPoint point)
{
    const int column = static_cast<int>(std::floor(point.x));
    const int row = static_cast<int>(std::floor(point.y));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame.isWhite(column + dx, row + dy)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the frame shows both axes where the offset puts them, and nothing where the moved
// axis was before. Each axis is probed near one end, where nothing else is drawn within a pan
// step of it: the vertical axis near its bottom, the horizontal axis near its right end.
bool showsAxesAt(const harness::Image& frame, float offsetX, float offsetY, float beforeX,
                 float beforeY)
{
    const auto verticalAxis = [](float x, float y) {
        return scene_mapping::sceneToWindow(0.0, -0.95, x, y);
    };
    const auto horizontalAxis = [](float x, float y) {
        return scene_mapping::sceneToWindow(0.95, 0.0, x, y);
    };
    const bool there = isWhiteNear(frame, verticalAxis(offsetX, offsetY)) &&
                       isWhiteNear(frame, horizontalAxis(offsetX, offsetY));
    const bool goneX = offsetX == beforeX || !isWhiteNear(frame, verticalAxis(beforeX, beforeY));
    const bool goneY = offsetY == beforeY || !isWhiteNear(frame, horizontalAxis(beforeX, beforeY));
    return there && goneX && goneY;
}

void measureLatency(harness::XConnection& x, Window window, CountedProgram& program, int presses,
                    ProgramRun& run)
{
    // Each four presses go right, left, up and down, so the picture ends where it began.
    constexpr KeySym arrows[] = {XK_Right, XK_Left, XK_Up, XK_Down};
    Display* display = x.display();
    const FrameRecord& record = program.record();
    for (int press = 0; press < presses; ++press) {
        // XTest's keys go to the focused window, and there is no window manager to focus it.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode key = XKeysymToKeycode(display, arrows[press % 4]);
        XSync(display, False);

        const float beforeX = record.translateX.load();
        const float beforeY = record.translateY.load();
        const std::uint64_t changes = record.changes.load(std::memory_order_acquire);
        const std::uint64_t keyPresses = record.keyPresses.load(std::memory_order_acquire);
        const std::uint64_t framesBefore = record.frames.load(std::memory_order_acquire);
        const std::int64_t pressedNs = monotonicNs();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const auto deadline = Clock::now() + programTimeout;
        while (record.changes.load(std::memory_order_acquire) == changes ||
               record.keyPresses.load(std::memory_order_acquire) == keyPresses) {
            if (Clock::now() >= deadline) {
                throw std::runtime_error("no frame showed the arrow key's pan in " +
                                         harness::describeLimit(programTimeout));
            }
            std::this_thread::yield();
        }
        run.latencyFrames.push_back(static_cast<long>(record.changeFrame.load() - framesBefore));
        run.latencyMs.push_back(static_cast<double>(record.changeNs.load() - pressedNs) * 1e-6);
        run.deliveryFrames.push_back(static_cast<long>(record.keyFrame.load() - framesBefore));
        run.deliveryMs.push_back(static_cast<double>(record.keyNs.load() - pressedNs) * 1e-6);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XSync(display, False);

        const auto frame = x.grab(window);
        if (frame && showsAxesAt(*frame, record.translateX.load(), record.translateY.load(),
                                 beforeX, beforeY)) {
            ++run.pansSeenInPixels;
        }
    }
}

// The in-process loop of one frame_cost benchmark, in frames per second.
double loopRate(const std::string& benchmark, const FrameCostOptions& options)
{
    FrameCostOptions loop = options;
    loop.filter = "^" + benchmark + "/";
    const FrameCostRun run = runFrameCost("", loop);
    const std::optional<double> wallTime = figureOf(run.wallTime, benchmark);
    if (!wallTime) {
        throw std::runtime_error("frame_cost gave no figure for " + benchmark +
                                 (run.crash.empty() ? "" : ": " + run.crash));
    }
    return 1e6 / *wallTime;
}

// A count of frames, reached as slowly as the machine draws them; only a program that ends or
// stops drawing fails, and says which.
void waitForFrames(const std::string& name, CountedProgram& program, long frames)
{
    if (!program.waitForFrames(static_cast<std::uint64_t>(frames), programTimeout)) {
        const std::string drawn =
            std::to_string(program.count().frames) + " of " + std::to_string(frames) + " frames";
        throw std::runtime_error(name +
                                 (program.process().running()
                                      ? " stopped drawing after " + drawn + ": no frame for " +
                                            harness::describeLimit(programTimeout)
                                      : " ended after " + drawn));
    }
}

FrameRate measureFrameRate(const std::string& name, const std::string& binary,
                           const std::string& loopBenchmark, const ProgramRunOptions& options)
{
    FrameRate rate;
    rate.loopBefore = loopRate(loopBenchmark, options.loop);
    {
        CountedProgram program(binary);
        waitForFrames(name, program, options.memoryAfterFrames.front());
        for (int window = 0; window < options.fpsWindows; ++window) {
            const FrameCount from = program.count();
            std::this_thread::sleep_for(std::chrono::duration<double>(options.fpsWindowSeconds));
            rate.outside.push_back(framesPerSecond(from, program.count()));
        }
    }
    rate.loopAfter = loopRate(loopBenchmark, options.loop);
    return rate;
}

// Keeps the lowest and highest memory seen, and counts the falls.
void noteResident(long kilobytes, Memory& memory, long& last)
{
    if (memory.lowestKb == 0 || kilobytes < memory.lowestKb) {
        memory.lowestKb = kilobytes;
    }
    memory.highestKb = std::max(memory.highestKb, kilobytes);
    if (last != 0 && kilobytes < last) {
        ++memory.falls;
    }
    last = kilobytes;
}

Memory measureMemory(const std::string& name, CountedProgram& program,
                     const std::vector<long>& afterFrames)
{
    Memory memory;
    long last = 0;
    for (const long frames : afterFrames) {
        // From the first point on, the memory is looked at now and then on the way.
        while (!memory.points.empty() &&
               program.count().frames < static_cast<std::uint64_t>(frames)) {
            if (!program.process().running()) {
                break;
            }
            std::this_thread::sleep_for(memoryPollInterval);
            if (const auto resident = program.residentKb()) {
                noteResident(*resident, memory, last);
            }
        }
        waitForFrames(name, program, frames);
        memory.points.emplace_back(frames, program.residentKb().value_or(0));
        noteResident(memory.points.back().second, memory, last);
    }
    return memory;
}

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
    std::istringstream lines(process.standardOutput());
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = splitCsv(line);
        // name, iterations, real_time, cpu_time, time_unit, ...: the header and the mean,
        // standard deviation and variation rows are skipped.
        if (fields.size() < 5 || fields[0] == "name" ||
            (options.repetitions > 1 && fields[0].find("_median") == std::string::npos)) {
            continue;
        }
        const std::string name = baseName(fields[0]);
        result.wallTime[name] = std::stod(fields[2]);
        result.cpuTime[name] = std::stod(fields[3]);
    }
    result.renderer = contextValue(context, "GL_RENDERER");
    result.version = contextValue(context, "GL_VERSION");
    result.firstClearFlush = std::stod("0" + contextValue(context, "first_clear_flush_us"));
    result.firstDisplay = std::stod("0" + contextValue(context, "first_display_us"));
    result.secondDisplay = std::stod("0" + contextValue(context, "second_display_us"));
    return result;
}

std::optional<double> figureOf(const std::map<std::string, double>& figures,
                               const std::string& name)
{
    const auto found = figures.find(name);
    if (found == figures.end()) {
        return std::nullopt;
    }
    return found->second;
}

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

ProgramRun measureProgram(const ProgramRunOptions& options)
{
    harness::XConnection x;
    ProgramRun run;
    run.fpsWindowSeconds = options.fpsWindowSeconds;
    harness::noteStep("measuring the minimal program's frame rate");
    run.minimalRate = measureFrameRate("the minimal program", minimalWindowBinary(),
                                       "clear_flush_no_finish", options);
    harness::noteStep("measuring the demo's frame rate");
    run.demoRate =
        measureFrameRate("the demo", harness::demoBinary(), "display_no_finish", options);
    {
        harness::noteStep("measuring the minimal program's memory");
        CountedProgram minimal(minimalWindowBinary());
        run.minimalMemory =
            measureMemory("the minimal program", minimal, options.memoryAfterFrames);
    }

    harness::noteStep("measuring the demo's memory");
    CountedProgram demo;
    const auto window = x.waitForWindow();
    if (!window) {
        throw std::runtime_error("the demo's window did not appear in " +
                                 harness::describeLimit(harness::defaultTimeout));
    }
    run.demoMemory = measureMemory("the demo", demo, options.memoryAfterFrames);
    harness::noteStep("measuring the key latency");
    measureLatency(x, *window, demo, options.latencyPresses, run);
    harness::noteStep("measuring the demo's exit on q");
    x.pressKey(*window, XK_q);
    run.quit = demo.process().waitForExit(programTimeout);
    return run;
}

} // namespace bench
