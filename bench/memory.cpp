// VmRSS read at frame counts and every tenth of a second between them.
#include "memory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "frame_wait.h"
#include "process_table.h"

namespace bench {

namespace {

constexpr std::chrono::milliseconds memoryPollInterval{100};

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

} // namespace

Memory measureMemory(const std::string& name, const CountedFrames& counted,
                     harness::ChildProcess& program, const std::vector<long>& afterFrames)
{
    Memory memory;
    long last = 0;
    for (const long frames : afterFrames) {
        // From the first point on, the memory is looked at now and then on the way.
        while (!memory.points.empty() &&
               counted.count().frames < static_cast<std::uint64_t>(frames)) {
            if (!program.running()) {
                break;
            }
            std::this_thread::sleep_for(memoryPollInterval);
            if (const auto resident = harness::residentKilobytes(program.pid())) {
                noteResident(*resident, memory, last);
            }
        }
        waitForFrames(name, counted, program, frames);
        memory.points.emplace_back(frames, harness::residentKilobytes(program.pid()).value_or(0));
        noteResident(memory.points.back().second, memory, last);
    }
    return memory;
}

} // namespace bench
