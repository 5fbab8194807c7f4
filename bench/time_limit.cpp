// The benchmark run's time limit: a watch on a thread of its own.
#include "time_limit.h"

#include <cerrno> // program_invocation_short_name
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace bench {

namespace {

std::mutex stepLock;
std::string step = "nothing yet"; // what measuring() last noted, under stepLock

} // namespace

void measuring(const std::string& what)
{
    const std::lock_guard<std::mutex> lock(stepLock);
    step = what;
}

void limitTime(double seconds)
{
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const std::lock_guard<std::mutex> lock(stepLock);
        std::fprintf(stderr,
                     "%s: gave up after %.0f s, while measuring %s: the machine is too slow for "
                     "the time given, or a program stopped answering\n",
                     program_invocation_short_name, seconds, step.c_str());
        // No clean-up: the main thread is still waiting, and the children end with the process.
        std::_Exit(1);
    }).detach();
}

} // namespace bench
