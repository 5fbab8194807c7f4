// The frame record: what the frame counter, preloaded into a running program, publishes about
// its frames in a small shared file, and how both sides map that file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace bench {

// One page shared between the program (the writer, through the frame counter) and the
// benchmark (the reader). Each field is a lock-free atomic, so the reader may look at any time.
struct FrameRecord {
    // glFlush calls so far: the program flushes once at the end of each frame.
    std::atomic<std::uint64_t> frames{0};
    // When the last frame was flushed, in nanoseconds of the monotonic clock.
    std::atomic<std::int64_t> lastFrameNs{0};

    // The translation of the last frame: the view offset it was drawn with.
    std::atomic<float> translateX{0.0f};
    std::atomic<float> translateY{0.0f};

    // The last frame drawn with a new translation: its number and when it was flushed. changes
    // counts such frames and is written last, so a reader that sees it move sees both fields.
    std::atomic<std::uint64_t> changeFrame{0};
    std::atomic<std::int64_t> changeNs{0};
    std::atomic<std::uint64_t> changes{0};

    // The last key press that the program took from its event queue: how many frames it had
    // finished by then, and when. keyPresses counts them and is written last.
    std::atomic<std::uint64_t> keyFrame{0};
    std::atomic<std::int64_t> keyNs{0};
    std::atomic<std::uint64_t> keyPresses{0};
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free &&
                  std::atomic<float>::is_always_lock_free,
              "the record is shared between processes, so its atomics must not need locks");

// The environment variable that hands the record's file to the frame counter.
constexpr const char* frameRecordVariable = "TAVRILON_FRAME_RECORD";

// The monotonic clock in nanoseconds: the same clock in the program and in the benchmark.
std::int64_t monotonicNs();

// What the frame counter does at the end of each frame, after the flush: counts the frame,
// stamps it with the clock, and notes the translation it was drawn with and whether that
// translation differs from the frame before.
void recordFrame(FrameRecord& record, float translateX, float translateY, bool translationChanged);

// What the frame counter does when the program takes a key press from its event queue.
void recordKeyPress(FrameRecord& record);

// Maps the record held in the file at path; with create, makes the file and zeroes the record
// first. nullptr if the file cannot be opened or mapped. The mapping lasts for the process.
FrameRecord* mapFrameRecord(const std::string& path, bool create);

} // namespace bench
