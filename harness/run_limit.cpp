// The run's limit: a watch on a thread of its own.
#include "run_limit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "time_scale.h"
#include "waits.h"

namespace harness {

namespace {

std::mutex stepLock;
std::string lastStep = "starting"; // what noteStep() last noted, under stepLock

// A process as /proc describes it.
struct ProcessEntry {
    pid_t parent = 0;
    char state = '?';
    long startTicks = 0; // after boot, in clock ticks
    std::string commandLine;
};

std::map<pid_t, ProcessEntry> processes()
{
    std::map<pid_t, ProcessEntry> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // The fields after the command name, which is in parentheses and may hold spaces: the
        // state, the parent, ..., the start time (the 20th after the name).
        const std::size_t nameEnd = stat.rfind(") ");
        if (nameEnd == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(nameEnd + 2));
        ProcessEntry process;
        fields >> process.state >> process.parent;
        std::string skipped;
        for (int field = 2; field < 19 && fields >> skipped; ++field) {
        }
        fields >> process.startTicks;
        std::ifstream commandFile(entry.path() / "cmdline");
        std::getline(commandFile, process.commandLine, '\0');
        for (std::string word; std::getline(commandFile, word, '\0');) {
            process.commandLine += " " + word;
        }
        found[std::stoi(name)] = process;
    }
    return found;
}

// The processes that this one has started and that are still there, directly or through
// others, one sentence each: "PID, running N s: COMMAND LINE". What a run that has stopped
// answering waits on is most often among them.
std::vector<std::string> descendantsRunning()
{
    const std::map<pid_t, ProcessEntry> all = processes();
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const long ticks = sysconf(_SC_CLK_TCK);
    std::vector<std::string> running;
    for (const auto& [pid, process] : all) {
        pid_t ancestor = process.parent;
        while (ancestor > 1 && ancestor != getpid()) {
            const auto up = all.find(ancestor);
            ancestor = up == all.end() ? 0 : up->second.parent;
        }
        if (ancestor == getpid() && process.state != 'Z') {
            const long seconds = static_cast<long>(uptime) - process.startTicks / ticks;
            running.push_back(std::to_string(pid) + ", running " + std::to_string(seconds) +
                              " s: " + process.commandLine);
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
