// The frame counter preloaded into a program: its frame record read from outside while it runs,
// and the program started with it, on its own or as the harness's observed run of the demo.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "frame_record.h"
#include "observer.h"
#include "x_window.h"

namespace bench {

// Paths of the programs and the library that the benchmarks run, as the build placed them (the
// demo itself is harness::demoBinary()).
const char* minimalWindowBinary();
const char* frameCostBinary();
const char* frameCounterLibrary();

// A snapshot of the frame record.
struct FrameCount {
    std::uint64_t frames = 0;
    std::int64_t lastFrameNs = 0;
};

// The frame record of one run, in a file of its own (removed when this goes): the variables that
// preload the frame counter into a program with it, and what that program has recorded so far.
class CountedFrames {
public:
    CountedFrames();
    ~CountedFrames();
    CountedFrames(const CountedFrames&) = delete;
    CountedFrames& operator=(const CountedFrames&) = delete;

    // LD_PRELOAD and the record's variable, for the program's environment (ChildOptions').
    std::vector<std::pair<std::string, std::string>> environment() const;

    const FrameRecord& record() const { return *record_; }
    FrameCount count() const;

    // Waits until at least frames frames have been flushed, for as long as frames keep coming:
    // false if the program ends, or draws no frame for stall. A slow machine only takes longer.
    bool waitForFrames(std::uint64_t frames, std::chrono::milliseconds stall,
                       harness::ChildProcess& program) const;

private:
    std::string recordPath_;
    FrameRecord* record_ = nullptr;
};

// A program started with its frames counted, and killed when this goes: for the benchmarks that
// only count a program's frames (the demo's run with keys is a harness::ObservedRun).
class CountedProgram {
public:
    // Starts program (tavrilon by default) under the X server named by DISPLAY, at +0+0.
    explicit CountedProgram(const std::string& program = harness::demoBinary());

    const CountedFrames& frames() const { return frames_; }
    harness::ChildProcess& process() { return process_; }

private:
    CountedFrames frames_;
    harness::ChildProcess process_; // ended before the record's file is removed
};

// The demo run as the harness observes it (harness::ObservedRun), its frames counted: started
// with the plan's patience for its picture and its end, its window waited for, then driven
// freely through run() and ended by it. Throws if no window comes, saying what became of it.
class CountedRun {
public:
    CountedRun(harness::XConnection& x, std::chrono::milliseconds patience);

    const CountedFrames& frames() const { return frames_; }
    harness::ObservedRun& run() { return run_; }

private:
    CountedFrames frames_;
    harness::ObservedRun run_; // ended before the record's file is removed
};

// Frames per second between two snapshots, timed by the program's own flushes.
double framesPerSecond(const FrameCount& from, const FrameCount& to);

} // namespace bench
