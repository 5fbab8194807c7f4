// Mapping the frame record's file, shared by the frame counter and the benchmarks.
#include "frame_record.h"

#include <chrono>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

std::int64_t monotonicNs()
{
    // steady_clock is the monotonic clock on Linux, the same in every process of the machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void recordFrame(FrameRecord& record, float translateX, float translateY, bool translationChanged)
{
    // Only the program writes, so plain loads and stores will do; the release stores of the
    // counters publish the fields written before them.
    const std::int64_t now = monotonicNs();
    const std::uint64_t frame = record.frames.load(std::memory_order_relaxed) + 1;
    record.translateX.store(translateX, std::memory_order_relaxed);
    record.translateY.store(translateY, std::memory_order_relaxed);
    if (translationChanged) {
        record.changeFrame.store(frame, std::memory_order_relaxed);
        record.changeNs.store(now, std::memory_order_relaxed);
        record.changes.fetch_add(1, std::memory_order_release);
    }
    record.lastFrameNs.store(now, std::memory_order_relaxed);
    record.frames.store(frame, std::memory_order_release);
}

void recordKeyPress(FrameRecord& record)
{
    record.keyFrame.store(record.frames.load(std::memory_order_relaxed), std::memory_order_relaxed);
    record.keyNs.store(monotonicNs(), std::memory_order_relaxed);
    record.keyPresses.fetch_add(1, std::memory_order_release);
}

FrameRecord* mapFrameRecord(const std::string& path, bool create)
{
    const int file =
        create ? open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600) : open(path.c_str(), O_RDWR);
    if (file < 0) {
        return nullptr;
    }
    if (create && ftruncate(file, sizeof(FrameRecord)) != 0) {
        close(file);
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(FrameRecord), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file); // the mapping keeps the file open
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    // The creator builds the record in the zeroed file; the other side finds it built.
    return create ? new (memory) FrameRecord : static_cast<FrameRecord*>(memory);
}

} // namespace bench
