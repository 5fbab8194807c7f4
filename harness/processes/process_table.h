// The process table as Linux's /proc shows it: one process's entry (its parent, session, state,
// start, command line, processor time), its environment and the program it runs, the processes
// there are, and those that one has started.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

// One process (or one thread of it), from /proc/PID/stat and /proc/PID/cmdline.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    // The session it belongs to: the number of the process that led the session when it began.
    pid_t session = 0;
    // The command name that the kernel keeps (at most 15 bytes, any of them spaces or
    // parentheses): the program's file name, or what the process has called itself.
    std::string name;
    // R running, S sleeping, D waiting for a disk, T stopped, Z ended but not yet reaped, ...
    char state = '?';
    std::chrono::milliseconds startedAfterBoot{0};
    // User and system time together, its own (not its children's).
    std::chrono::milliseconds processorTime{0};
    // Its arguments, its program first, joined by spaces; empty for a kernel thread or a
    // process that has ended.
    std::string commandLine;
};

// The process's entry; nullopt once it has gone (or if there never was one).
std::optional<ProcessEntry> readProcess(pid_t pid);

// The entry of one thread of the process (/proc/PID/task/THREAD/stat): its own state and
// processor time. The main thread's number is the process's.
std::optional<ProcessEntry> readThread(pid_t pid, pid_t thread);

// The process's resident memory (VmRSS in /proc/PID/status), in kilobytes; nullopt once it
// has ended.
std::optional<long> residentKilobytes(pid_t pid);

// The process's environment as it was started, a NAME=VALUE string each (/proc/PID/environ);
// empty once it has ended (also while it is not yet reaped), or where it may not be read.
std::vector<std::string> environmentOf(pid_t pid);

// Whether the process's environment holds this NAME=VALUE string exactly.
bool hasVariable(pid_t pid, const std::string& setting);

// Whether the process runs the program at that path: the program is its executable, or, under
// qemu-user, where a process's executable is the emulator, the program's file is mapped into it
// from its first byte, as a program's own image is. A program replaced by a newer build (its
// file deleted or renamed over) counts as the one at its path still.
bool runsProgram(pid_t pid, const std::string& program);

// The numbers of the processes there are now, in increasing order.
std::vector<pid_t> processIds();

// The entries of the processes there are now, in increasing order of their numbers. A process
// that ends while the table is read may be left out.
std::vector<ProcessEntry> processes();

// The processes whose parent is the one given, in increasing order of their numbers.
std::vector<ProcessEntry> childrenOf(pid_t parent);

// The processes that the one given has started and that are still there, directly or through
// others, as their parents are now (one whose parent has ended is the child of whichever process
// adopted it), in increasing order of their numbers.
std::vector<ProcessEntry> descendantsOf(pid_t ancestor);

// The time since the machine booted (/proc/uptime), on the clock of startedAfterBoot.
std::chrono::milliseconds sinceBoot();

} // namespace harness
