// The frame record of a run, read from outside, and a program started with it preloaded.
#include "counted_program.h"

#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "run_limit.h"

namespace bench {

namespace {

// The pause between two looks at the record in waitForFrames, so a frame is noticed about a
// millisecond late at the earliest-sleeping scheduler's pleasure.
constexpr std::chrono::milliseconds pollInterval{1};

// The demo's run with the frame counter preloaded into it.
harness::RunPlan countedPlan(const CountedFrames& frames, std::chrono::milliseconds patience)
{
    harness::RunPlan plan;
    plan.environment = frames.environment();
    plan.patience = patience;
    return plan;
}

// A program's options with the frame counter preloaded into it, at +0+0.
harness::ChildOptions countedOptions(const CountedFrames& frames)
{
    harness::ChildOptions options;
    options.environment = frames.environment();
    return options;
}

} // namespace

const char* minimalWindowBinary()
{
    return MINIMAL_WINDOW_BINARY;
}
const char* frameCostBinary()
{
    return FRAME_COST_BINARY;
}
const char* frameCounterLibrary()
{
    return FRAME_COUNTER_LIBRARY;
}

CountedFrames::CountedFrames()
{
    // A writable array, because mkdtemp replaces the six X's in place; each run so gets a
    // directory, and a record, of its own.
    char directory[] = "/tmp/tavrilon-bench-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    recordPath_ = std::string(directory) + "/frames";
    // Passing true makes the record here, before the program starts; the preloaded library maps
    // the same path with false.
    record_ = mapFrameRecord(recordPath_, true);
    if (record_ == nullptr) {
        throw std::runtime_error("cannot create the frame record " + recordPath_);
    }
}

CountedFrames::~CountedFrames()
{
    // The file goes first, since rmdir removes only an empty directory. Cutting at the last slash
    // turns /tmp/tavrilon-bench-ab12cd/frames back into that directory.
    unlink(recordPath_.c_str());
    rmdir(recordPath_.substr(0, recordPath_.rfind('/')).c_str());
}

std::vector<std::pair<std::string, std::string>> CountedFrames::environment() const
{
    return {{"LD_PRELOAD", frameCounterLibrary()}, {frameRecordVariable, recordPath_}};
}

FrameCount CountedFrames::count() const
{
    FrameCount now;
    // The count is loaded first, and acquire keeps the load of the time from moving ahead of it.
    now.frames = record_->frames.load(std::memory_order_acquire);
    now.lastFrameNs = record_->lastFrameNs.load(std::memory_order_relaxed);
    return now;
}

bool CountedFrames::waitForFrames(std::uint64_t frames, std::chrono::milliseconds stall,
                                  harness::ChildProcess& program) const
{
    std::uint64_t seen = count().frames;
    // The deadline limits the gap between frames, not the whole wait: with a stall of 2 s, a
    // program drawing every 1.5 s is waited for however many frames are asked. A count already
    // reached returns true without a look at the program.
    auto deadline = std::chrono::steady_clock::now() + stall;
    while (seen < frames) {
        if (std::chrono::steady_clock::now() >= deadline || !program.running()) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
        const std::uint64_t now = count().frames;
        if (now != seen) {
            seen = now;
            deadline = std::chrono::steady_clock::now() + stall;
        }
    }
    return true;
}

// frames_ is declared before process_, so the record and its path exist when the options are built
// from them.
CountedProgram::CountedProgram(const std::string& program)
    : process_(program, countedOptions(frames_))
{
}

CountedRun::CountedRun(harness::XConnection& x, std::chrono::milliseconds patience)
    : run_(x, countedPlan(frames_, patience))
{
    if (!run_.waitForWindow()) {
        throw std::runtime_error("the demo's window did not appear in " +
                                 harness::describeLimit(harness::defaultTimeout) + ": " +
                                 run_.seen().windowMissing);
    }
}

double framesPerSecond(const FrameCount& from, const FrameCount& to)
{
    // Subtracted as integers, so large clock values lose no nanoseconds. 120 frames over
    // 2,000,000,000 ns give 60; two snapshots of the same frame give 0 instead of a division by
    // zero.
    const double seconds = static_cast<double>(to.lastFrameNs - from.lastFrameNs) * 1e-9;
    return seconds > 0.0 ? static_cast<double>(to.frames - from.frames) / seconds : 0.0;
}

} // namespace bench
