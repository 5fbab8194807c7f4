// The record of the waits in progress and of those that ran out, shared by every thread.
#include "waits.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <utility>

#include "time_scale.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// A wait in progress: its name, its limit, and when it began.
struct Running {
    const Wait* wait;
    std::string what;
    std::chrono::milliseconds limit;
    Clock::time_point since;
};

// How many waits that ran out are kept: a failure names the last of them.
constexpr std::size_t keptWaitsRunOut = 8;

std::mutex recordLock;
std::vector<Running> running;    // under recordLock, outermost first
std::vector<std::string> runOut; // under recordLock, oldest first

} // namespace

Wait::Wait(std::string what, std::chrono::milliseconds limit)
    : what_(std::move(what)), limit_(limit)
{
    const std::lock_guard<std::mutex> lock(recordLock);
    running.push_back({this, what_, limit_, Clock::now()});
}

Wait::~Wait()
{
    const std::lock_guard<std::mutex> lock(recordLock);
    // Waits on different threads need not end in the order they began.
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [this](const Running& each) { return each.wait == this; }),
                  running.end());
}

void Wait::ranOut() const
{
    const std::lock_guard<std::mutex> lock(recordLock);
    if (runOut.size() == keptWaitsRunOut) {
        runOut.erase(runOut.begin());
    }
    runOut.push_back("the wait for " + what_ + " ran out after " + describeLimit(limit_));
}

std::vector<std::string> takeWaitsRunOut()
{
    const std::lock_guard<std::mutex> lock(recordLock);
    std::vector<std::string> taken;
    taken.swap(runOut);
    return taken;
}

std::vector<std::string> waitsInProgress()
{
    const std::lock_guard<std::mutex> lock(recordLock);
    std::vector<std::string> sentences;
    for (const Running& each : running) {
        const std::chrono::duration<double> lasted = Clock::now() - each.since;
        std::ostringstream sentence;
        sentence << "waiting " << std::fixed << std::setprecision(1) << lasted.count()
                 << " s so far, of at most " << describeLimit(each.limit) << ", for " << each.what;
        sentences.push_back(sentence.str());
    }
    return sentences;
}

} // namespace harness
