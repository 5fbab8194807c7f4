// The harness's waits by name: what the process is waiting for now, and which waits have run
// out. A wait that runs out fails a check somewhere, and the failure's message may not know
// why; the test main adds these sentences to it, and a run that outlives its whole limit names
// the waits it was in (harness/processes/run_limit.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace harness {

// One wait, named for as long as it lasts, e.g. "a window titled "OpenGL Tavrilon" to be
// shown", with its limit (harness/processes/time_scale.h). Waits may nest and may be made on any
// thread.
class Wait {
public:
    Wait(std::string what, std::chrono::milliseconds limit);
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    // Records that the wait has run out: "the wait for WHAT ran out after LIMIT".
    void ranOut() const;

private:
    std::string what_;
    std::chrono::milliseconds limit_;
};

// The waits that have run out since the last call (at most the last few), oldest first, one
// sentence each; the record is emptied.
std::vector<std::string> takeWaitsRunOut();

// The waits in progress now, outermost first, one sentence each with how long it has lasted:
// "waiting 12 s so far, of at most 20 s (time scale 1, ...), for WHAT".
std::vector<std::string> waitsInProgress();

} // namespace harness
