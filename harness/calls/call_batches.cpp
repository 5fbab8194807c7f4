// A frame of calls cut at its batches, and put back together.
#include "call_batches.h"

#include <utility>

namespace trace {

BatchedFrame cutIntoBatches(const std::vector<Call>& frame)
{
    BatchedFrame result;
    std::vector<Call> pending;
    std::optional<Batch> open;
    bool anyBatch = false;
    for (const Call& each : frame) {
        if (open && each.name == "glEnd") {
            open->end = each;
            result.batches.push_back(std::move(*open));
            open.reset();
            continue;
        }
        if (each.name == "glBegin" && open) {
            // OpenGL refuses a glBegin inside a batch: the batch goes on, the calls after it
            // its own, up to the next glEnd.
            open->inside.push_back(each);
            continue;
        }
        if (each.name == "glBegin") {
            open.emplace();
            open->begin = each;
            (anyBatch ? open->state : result.setUp) = std::move(pending);
            pending.clear();
            anyBatch = true;
            continue;
        }
        (open ? open->inside : pending).push_back(each);
    }
    if (open) {
        result.batches.push_back(std::move(*open));
    }
    (anyBatch ? result.after : result.setUp) = std::move(pending);
    return result;
}

std::vector<Call> flatten(const BatchedFrame& frame)
{
    std::vector<Call> calls = frame.setUp;
    for (const Batch& batch : frame.batches) {
        calls.insert(calls.end(), batch.state.begin(), batch.state.end());
        calls.push_back(batch.begin);
        calls.insert(calls.end(), batch.inside.begin(), batch.inside.end());
        if (batch.end) {
            calls.push_back(*batch.end);
        }
    }
    calls.insert(calls.end(), frame.after.begin(), frame.after.end());
    return calls;
}

} // namespace trace
