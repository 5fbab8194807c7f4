// Reading the process table from /proc.
#include "process_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

namespace harness {

namespace {

// The fields of /proc/PID/stat (numbered from 1, as proc(5) numbers them) that an entry holds.
constexpr int stateField = 3;
constexpr int parentField = 4;
constexpr int sessionField = 6;
constexpr int userTimeField = 14;
constexpr int systemTimeField = 15;
constexpr int startTimeField = 22;

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Clock ticks, the unit of stat's times, as milliseconds.
std::chrono::milliseconds fromTicks(long long ticks)
{
    return std::chrono::milliseconds{ticks * 1000 / sysconf(_SC_CLK_TCK)};
}

// The entry that the directory (/proc/PID, or /proc/PID/task/THREAD) describes.
std::optional<ProcessEntry> readEntry(const std::string& directory)
{
    // "PID (NAME) STATE PARENT ...": the name may hold spaces, parentheses and even line
    // breaks, but the fields after it are numbers and a letter, so its end is the last ')'.
    const std::string stat = readFile(directory + "/stat");
    const std::size_t nameStart = stat.find(" (");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) {
        return std::nullopt;
    }
    ProcessEntry entry;
    entry.pid = static_cast<pid_t>(std::atol(stat.c_str()));
    entry.name = stat.substr(nameStart + 2, nameEnd - nameStart - 2);
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    long long ticks = 0;
    int number = stateField;
    for (; number <= startTimeField && fields >> field; ++number) {
        switch (number) {
        case stateField: entry.state = field[0]; break;
        case parentField: entry.parent = static_cast<pid_t>(std::atol(field.c_str())); break;
        case sessionField: entry.session = static_cast<pid_t>(std::atol(field.c_str())); break;
        case userTimeField:
        case systemTimeField: ticks += std::atoll(field.c_str()); break;
        case startTimeField: entry.startedAfterBoot = fromTicks(std::atoll(field.c_str())); break;
        default: break;
        }
    }
    if (number <= startTimeField) {
        return std::nullopt;
    }
    entry.processorTime = fromTicks(ticks);
    // The arguments, each ended by a null byte.
    std::istringstream arguments(readFile(directory + "/cmdline"));
    for (std::string argument; std::getline(arguments, argument, '\0');) {
        entry.commandLine += (entry.commandLine.empty() ? "" : " ") + argument;
    }
    return entry;
}

std::string processDirectory(pid_t pid)
{
    return "/proc/" + std::to_string(pid);
}

} // namespace

std::optional<ProcessEntry> readProcess(pid_t pid)
{
    return readEntry(processDirectory(pid));
}

std::optional<ProcessEntry> readThread(pid_t pid, pid_t thread)
{
    return readEntry(processDirectory(pid) + "/task/" + std::to_string(thread));
}

std::optional<long> residentKilobytes(pid_t pid)
{
    std::ifstream status(processDirectory(pid) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return std::nullopt;
}

std::vector<std::string> environmentOf(pid_t pid)
{
    std::vector<std::string> settings;
    std::istringstream environment(readFile(processDirectory(pid) + "/environ"));
    for (std::string setting; std::getline(environment, setting, '\0');) {
        settings.push_back(setting);
    }
    return settings;
}

bool hasVariable(pid_t pid, const std::string& setting)
{
    const std::vector<std::string> environment = environmentOf(pid);
    return std::find(environment.begin(), environment.end(), setting) != environment.end();
}

bool runsProgram(pid_t pid, const std::string& program)
{
    // The kernel names a file that has gone "PATH (deleted)".
    const auto isProgram = [&](const std::string& path) {
        return path == program || path == program + " (deleted)";
    };
    std::error_code error;
    if (isProgram(std::filesystem::read_symlink(processDirectory(pid) + "/exe", error).string())) {
        return true;
    }
    // Each line: address range, permissions, offset, device, inode, then the path, if any.
    std::istringstream maps(readFile(processDirectory(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range;
        std::string permissions;
        std::string offset;
        fields >> range >> permissions >> offset;
        const std::size_t path = line.find('/');
        if (offset == "00000000" && path != std::string::npos && isProgram(line.substr(path))) {
            return true;
        }
    }
    return false;
}

std::vector<pid_t> processIds()
{
    std::vector<pid_t> pids;
    DIR* directory = opendir("/proc");
    while (const dirent* entry = directory != nullptr ? readdir(directory) : nullptr) {
        const std::string name = entry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            pids.push_back(static_cast<pid_t>(std::atol(name.c_str())));
        }
    }
    if (directory != nullptr) {
        closedir(directory);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::vector<ProcessEntry> processes()
{
    std::vector<ProcessEntry> found;
    for (const pid_t pid : processIds()) {
        if (std::optional<ProcessEntry> entry = readProcess(pid)) {
            found.push_back(std::move(*entry));
        }
    }
    return found;
}

std::vector<ProcessEntry> childrenOf(pid_t parent)
{
    std::vector<ProcessEntry> children = processes();
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [parent](const ProcessEntry& entry) { return entry.parent != parent; }),
        children.end());
    return children;
}

std::vector<ProcessEntry> descendantsOf(pid_t ancestor)
{
    // Down from the ancestor, one generation at a time: a table read while processes come and
    // go, their numbers reused, may hold a loop of parents, which this does not follow twice.
    std::multimap<pid_t, const ProcessEntry*> byParent;
    const std::vector<ProcessEntry> all = processes();
    for (const ProcessEntry& entry : all) {
        byParent.emplace(entry.parent, &entry);
    }
    std::vector<ProcessEntry> found;
    std::vector<pid_t> generation{ancestor};
    while (!generation.empty()) {
        std::vector<pid_t> next;
        for (const pid_t parent : generation) {
            const auto [first, last] = byParent.equal_range(parent);
            for (auto child = first; child != last; ++child) {
                next.push_back(child->second->pid);
                found.push_back(*child->second);
            }
            byParent.erase(parent);
        }
        generation = std::move(next);
    }
    std::sort(found.begin(), found.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return found;
}

std::chrono::milliseconds sinceBoot()
{
    // "SECONDS IDLE": the first is the time since boot, in seconds with two decimals.
    double seconds = 0;
    std::ifstream("/proc/uptime") >> seconds;
    // Rounded, not cut: 16729.12 s is 16729119.99... ms as a double, and a process started at
    // that tick would seem to have started after now.
    return std::chrono::milliseconds{std::llround(seconds * 1000)};
}

} // namespace harness
