// The soak's run: learning what each keystroke means to GLUT, then a long random run against the
// demo, and what it looks like at the end.
#include "soak_run.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/keysym.h>

#include "artifact_path.h"
#include "counted_program.h"
#include "image.h"
#include "key_events.h"
#include "observer.h"
#include "process_table.h"
#include "run_limit.h"
#include "time_limits.h"
#include "time_scale.h"
#include "x_window.h"

namespace soak {

namespace {

using Clock = std::chrono::steady_clock;
using bench::CountedFrames;
using bench::FrameCount;

// The window that prints the GLUT code of each key it is given (key_echo.cpp), as built.
constexpr const char* keyEchoBinary = KEY_ECHO_BINARY;

// How fast the strokes go: a batch of strokesPerBatch every batchInterval, about 5,000 key
// presses (and as many releases) a second.
constexpr int strokesPerBatch = 5;
constexpr std::chrono::microseconds batchInterval{1000};
// A resize after a random pause between the two below, to a random size in the ranges below.
constexpr int minResizeIntervalMs = 500;
constexpr int maxResizeIntervalMs = 1500;
constexpr int minWindowSide = 150;
constexpr int maxWindowWidth = 1000;
constexpr int maxWindowHeight = 900;
constexpr int programWindowSide = 600;
constexpr std::chrono::seconds sampleInterval{1};

// Before the first memory sample the demo draws warmFrames frames, or as many as a slow machine
// draws in warmUpLimit (an emulated one draws a few dozen a second): the warm-up is shorter
// there, never failed, so this is a length of the measurement, not a limit on the time scale.
constexpr std::uint64_t warmFrames = 1000;
constexpr std::chrono::seconds warmUpLimit{10};
constexpr std::uint64_t settleFrames = 100;

// GLUT's special-key codes: F1 to F12, then the cursor, editing, keypad and modifier keys.
std::set<int> glutSpecialCodes()
{
    std::set<int> codes;
    for (int code = 1; code <= 12; ++code) {
        codes.insert(code);
    }
    for (int code = 100; code <= 119; ++code) {
        codes.insert(code);
    }
    return codes;
}

// The arrows: GLUT's special code of each, the key that makes it, and its pan in steps.
struct Pan {
    int code;
    KeySym keysym;
    int dx;
    int dy;
};
constexpr Pan arrowPans[] = {
    {100, XK_Left, -1, 0}, {101, XK_Up, 0, 1}, {102, XK_Right, 1, 0}, {103, XK_Down, 0, -1}};

// What one stroke gave: the callback ('k' keyboard, 's' special) and the code.
struct GlutKey {
    char callback = 0;
    int code = 0;
};

struct LearntStroke {
    KeyStroke stroke;
    GlutKey key;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

const KeyStroke& strokeFor(const std::vector<KeyStroke>& strokes, KeySym keysym)
{
    const auto found = std::find_if(strokes.begin(), strokes.end(), [&](const KeyStroke& stroke) {
        return stroke.keysym == keysym && stroke.modifiers == 0;
    });
    if (found == strokes.end()) {
        throw std::runtime_error("the keymap has no key for " + std::to_string(keysym));
    }
    return *found;
}

// Sends each stroke to the key echo window, followed by a marker stroke ('a', or 'b' after 'a'
// itself), and reads what the window printed before the marker's line.
std::vector<LearntStroke> learnStrokes(harness::XConnection& x,
                                       const std::vector<KeyStroke>& strokes, SoakResult& result)
{
    harness::ChildProcess echo(keyEchoBinary, {});
    const auto window = x.waitForWindow("tavrilon key echo");
    if (!window) {
        throw std::runtime_error("the key echo window did not appear in " +
                                 harness::describeLimit(harness::defaultTimeout));
    }
    const KeyStroke& markerA = strokeFor(strokes, XK_a);
    const KeyStroke& markerB = strokeFor(strokes, XK_b);
    Time time = 1;
    std::size_t seen = 0;
    std::vector<LearntStroke> learnt;
    for (const KeyStroke& stroke : strokes) {
        const bool isA = stroke.keysym == XK_a && stroke.modifiers == 0;
        const KeyStroke& marker = isA ? markerB : markerA;
        const std::string markerLine = isA ? "k 98" : "k 97";
        sendStroke(x.display(), *window, stroke, time);
        sendStroke(x.display(), *window, marker, time + 2);
        time += 4;
        XFlush(x.display());

        std::vector<std::string> printed;
        const auto deadline = Clock::now() + harness::soakEchoLimit;
        for (;;) {
            printed = lines(echo.standardOutput());
            if (printed.size() > seen && printed.back() == markerLine) {
                break;
            }
            if (Clock::now() >= deadline) {
                throw std::runtime_error("the key echo window did not answer " + stroke.label +
                                         " in " + harness::describeLimit(harness::soakEchoLimit));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        const std::vector<std::string> answer(printed.begin() + static_cast<std::ptrdiff_t>(seen),
                                              printed.end() - 1);
        seen = printed.size();
        if (answer.empty()) {
            result.ignored.push_back(stroke.label);
            continue;
        }
        LearntStroke entry{stroke, {}};
        std::istringstream first(answer.front());
        first >> entry.key.callback >> entry.key.code;
        (entry.key.callback == 'k' ? result.characterCodes : result.specialCodes)
            .insert(entry.key.code);
        learnt.push_back(entry);
    }
    return learnt;
}

void noteCoverage(SoakResult& result)
{
    for (int code = 0; code <= 255; ++code) {
        if (code != 'q' && code != 'Q' && result.characterCodes.count(code) == 0) {
            result.missingCharacterCodes.push_back(code);
        }
    }
    for (const int code : glutSpecialCodes()) {
        if (result.specialCodes.count(code) == 0) {
            result.missingSpecialCodes.push_back(code);
        }
    }
}

const Pan* panOf(const GlutKey& key)
{
    for (const Pan& pan : arrowPans) {
        if (key.callback == 's' && key.code == pan.code) {
            return &pan;
        }
    }
    return nullptr;
}

void sampleMemory(harness::ObservedRun& run, SoakResult& result, long& last)
{
    if (const auto resident = harness::residentKilobytes(run.program().pid())) {
        last = *resident;
        result.residentMaxKb = std::max(result.residentMaxKb, *resident);
    }
}

// The memory with the window at the program's own size, a few frames after it got there: the
// frame buffers follow the window's size, so only samples at one size compare.
void sampleAtProgramSize(harness::ObservedRun& run, const CountedFrames& frames, SoakResult& result,
                         long& sample)
{
    run.x().resize(run.window(), programWindowSide, programWindowSide);
    frames.waitForFrames(frames.count().frames + settleFrames, harness::soakProgramLimit,
                         run.program());
    sampleMemory(run, result, sample);
}

// Where the random events left the view, in pan steps, and the next event time stamp.
struct Walk {
    long netX = 0;
    long netY = 0;
    Time time = 1;
};

// The run itself: batches of random strokes, a resize now and then, the program's memory looked
// at every second and its life after every batch.
void sendRandomEvents(harness::ObservedRun& run, const CountedFrames& frames,
                      const std::vector<LearntStroke>& learnt, unsigned int seed, Walk& walk,
                      SoakResult& result)
{
    harness::XConnection& x = run.x();
    const Window window = run.window();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pickStroke(0, learnt.size() - 1);
    std::uniform_int_distribution<int> pickInterval(minResizeIntervalMs, maxResizeIntervalMs);
    std::uniform_int_distribution<int> pickWidth(minWindowSide, maxWindowWidth);
    std::uniform_int_distribution<int> pickHeight(minWindowSide, maxWindowHeight);

    const FrameCount startCount = frames.count();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(result.seconds));
    const auto middle = start + (end - start) / 2;
    auto nextBatch = start;
    auto nextResize = start + std::chrono::milliseconds{pickInterval(random)};
    auto nextSample = start + sampleInterval;
    bool middleSampled = false;
    result.aliveThroughout = true;
    while (Clock::now() < end) {
        for (int i = 0; i < strokesPerBatch; ++i) {
            const LearntStroke& entry = learnt[pickStroke(random)];
            sendStroke(x.display(), window, entry.stroke, walk.time);
            walk.time += 2;
            ++result.strokes;
            if (const Pan* pan = panOf(entry.key)) {
                walk.netX += pan->dx;
                walk.netY += pan->dy;
                ++result.arrowStrokes;
            }
        }
        XFlush(x.display());
        result.aliveThroughout = run.program().running();
        const auto now = Clock::now();
        if (!result.aliveThroughout) {
            break;
        }
        if (now >= nextResize) {
            result.resizes += x.resize(window, pickWidth(random), pickHeight(random)) ? 1 : 0;
            nextResize = Clock::now() + std::chrono::milliseconds{pickInterval(random)};
        }
        if (now >= nextSample) {
            long sampled = 0;
            sampleMemory(run, result, sampled);
            nextSample += sampleInterval;
        }
        if (!middleSampled && now >= middle) {
            sampleAtProgramSize(run, frames, result, result.residentMidKb);
            middleSampled = true;
        }
        nextBatch += batchInterval;
        std::this_thread::sleep_until(nextBatch);
    }
    result.sentSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.framesPerSecond = bench::framesPerSecond(startCount, frames.count());
    if (result.aliveThroughout && !middleSampled) {
        sampleAtProgramSize(run, frames, result, result.residentMidKb);
    }
}

// Back at the program's own size, the inverse arrows, as many as the net pan of the walk.
void undoWalk(harness::ObservedRun& run, const std::vector<KeyStroke>& strokes, Walk& walk,
              SoakResult& result)
{
    harness::XConnection& x = run.x();
    const Window window = run.window();
    x.resize(window, programWindowSide, programWindowSide);
    for (const Pan& pan : arrowPans) {
        const long presses = pan.dx != 0 ? -walk.netX * pan.dx : -walk.netY * pan.dy;
        for (long i = 0; i < presses; ++i) {
            sendStroke(x.display(), window, strokeFor(strokes, pan.keysym), walk.time);
            walk.time += 2;
            ++result.undoStrokes;
        }
    }
    XFlush(x.display());
}

} // namespace

SoakResult runSoak(double seconds, unsigned int seed)
{
    SoakResult result;
    result.seconds = seconds;
    harness::XConnection x;

    // Keys first: binding changes the keymap, which the programs read when they start.
    harness::noteStep("running the soak: what GLUT makes of each key");
    const std::vector<KeyStroke> candidates = candidateStrokes();
    result.strokesTried = static_cast<int>(candidates.size());
    const std::vector<KeyStroke> strokes = bindStrokes(x.display(), candidates, result.unbound);
    std::vector<LearntStroke> learnt = learnStrokes(x, strokes, result);
    noteCoverage(result);
    // Never send what would end the program: q and Q are left out of the candidates, and this
    // keeps out anything else that GLUT would have turned into them.
    learnt.erase(std::remove_if(learnt.begin(), learnt.end(),
                                [](const LearntStroke& entry) {
                                    return entry.key.callback == 'k' &&
                                           (entry.key.code == 'q' || entry.key.code == 'Q');
                                }),
                 learnt.end());

    harness::noteStep("running the soak: the demo's start and warm-up");
    // A demo that dies, or whose window stays black, is given up on at once.
    bench::CountedRun counted(x, harness::soakProgramLimit);
    harness::ObservedRun& run = counted.run();
    const CountedFrames& frames = counted.frames();
    if (!frames.waitForFrames(1, harness::soakProgramLimit, run.program())) {
        throw std::runtime_error(run.program().running()
                                     ? "the demo drew no frame in its first " +
                                           harness::describeLimit(harness::soakProgramLimit)
                                     : "the demo ended before its first frame");
    }
    const auto warmUpEnd = Clock::now() + warmUpLimit;
    while (frames.count().frames < warmFrames && Clock::now() < warmUpEnd &&
           run.program().running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    run.waitForPicture();
    if (!run.seen().drawn()) {
        throw std::runtime_error("the demo's window shows nothing: " + run.seen().blank + "; " +
                                 x.watchedProgramState());
    }
    const harness::Image initial = *run.seen().picture;
    sampleMemory(run, result, result.residentWarmKb);

    Walk walk;
    harness::noteStep("running the soak: the random events");
    sendRandomEvents(run, frames, learnt, seed, walk, result);
    if (result.aliveThroughout) {
        harness::noteStep(
            "running the soak: the arrows that undo the walk, and the picture after them");
        undoWalk(run, strokes, walk, result);
        harness::Image last;
        result.pictureRestored =
            x.waitForFrame(
                 run.window(), [&](const harness::Image& frame) { return frame == initial; },
                 harness::soakProgramLimit, &last)
                .has_value();
        result.finalOffsetX = frames.record().translateX.load();
        result.finalOffsetY = frames.record().translateY.load();
        if (!result.pictureRestored) {
            const std::string first = harness::artifactPath("soak-first-frame");
            const std::string final = harness::artifactPath("soak-last-frame");
            harness::writePng(initial, first);
            harness::writePng(last, final);
            result.savedFrames = first + " and " + final;
        }
        sampleAtProgramSize(run, frames, result, result.residentEndKb);
        result.aliveThroughout = run.program().running();
        // q, as a real key press, must still end it.
        harness::noteStep("running the soak: the demo's exit on q");
    }
    // The run's end: q where the demo still runs, or how it died.
    const harness::Observation seen = run.end(harness::Ending::quitKey);
    result.died = seen.died;
    result.stuck = seen.stuck ? harness::describe(*seen.stuck, "  ") : std::string();
    result.quit = seen.stuck ? std::nullopt : seen.exit;
    return result;
}

} // namespace soak
