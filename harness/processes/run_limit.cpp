// The run's limit: a watch on a thread of its own.
#include "run_limit.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "process_table.h"
#include "time_scale.h"
#include "waits.h"

namespace harness {

namespace {

std::mutex stepLock;
std::string lastStep = "starting"; // what noteStep() last noted, under stepLock

// The processes that this one has started and that are still there, directly or through
// others, one sentence each: "PID, running N s: COMMAND LINE". What a run that has stopped
// answering waits on is most often among them.
std::vector<std::string> descendantsRunning()
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    const seconds uptime = duration_cast<seconds>(sinceBoot());
    std::vector<std::string> running;
    for (const ProcessEntry& process : descendantsOf(getpid())) {
        if (process.state != 'Z') {
            const seconds age = uptime - duration_cast<seconds>(process.startedAfterBoot);
            running.push_back(std::to_string(process.pid) + ", running " +
                              std::to_string(age.count()) + " s: " + process.commandLine);
        }
    }
    return running;
}

} // namespace

void noteStep(const std::string& step)
{
    const std::lock_guard<std::mutex> lock(stepLock);
    lastStep = step;
}

std::optional<std::chrono::milliseconds> handedTimeLimit()
{
    const char* text = std::getenv(testTimeLimitVariable);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (seconds <= 0 || *end != '\0') {
        std::fprintf(stderr, "%s=%s: a test's time limit is a whole number of seconds\n",
                     testTimeLimitVariable, text);
        std::exit(EXIT_FAILURE);
    }
    return std::chrono::seconds{seconds};
}

void limitRunTime(const std::string& name, std::chrono::milliseconds limit)
{
    std::thread([name, limit] {
        std::this_thread::sleep_for(limit);
        std::string doing;
        {
            const std::lock_guard<std::mutex> lock(stepLock);
            doing = lastStep;
        }
        std::fprintf(stderr,
                     "%s: gave up after %s, the whole run's limit, while %s: the machine is too "
                     "slow for that limit (a larger time scale gives it more), or a program "
                     "stopped answering\n",
                     name.c_str(), describeLimit(limit).c_str(), doing.c_str());
        for (const std::string& wait : waitsInProgress()) {
            std::fprintf(stderr, "  %s\n", wait.c_str());
        }
        const std::vector<std::string> started = descendantsRunning();
        if (!started.empty()) {
            std::fprintf(stderr, "what it had started was still running:\n");
            for (const std::string& process : started) {
                std::fprintf(stderr, "  %s\n", process.c_str());
            }
        }
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

} // namespace harness
