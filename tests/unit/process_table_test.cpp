// The harness's process table read against processes that the test starts and controls: a
// program whose name holds ") (" and spaces, its parent, command line and start, its state as it
// sleeps, stops and ends, the processor time of a spinning child, the memory resident in a
// child, the children and grandchildren of the test, and a process that has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_table.h"
#include "tied_fork.h"
#include "time_limits.h"
#include "waits.h"

namespace {

namespace fs = std::filesystem;

// A command name that a parser taking the first ')' for the end of the name misreads, and
// misreads plausibly: as state S and parent 1. It fits the kernel's 15 bytes.
constexpr const char* trickyName = ") S 1 (x) y";

// The processor time that the spinning child uses in its own code, then in the kernel, stopping
// itself after each.
constexpr std::chrono::milliseconds userSpin{200};
constexpr std::chrono::milliseconds kernelSpin{300};
// Turns of the spinning loop between two looks at the clock: well under a millisecond's work.
constexpr long spinTurnsBetweenLooks = 100000;

// The memory that a child maps, and the part of it that it touches, so that only that part is
// resident.
constexpr std::size_t mappedBytes = std::size_t{512} << 20;
constexpr std::size_t touchedBytes = std::size_t{64} << 20;

// How often the wait for a process's state looks.
constexpr std::chrono::milliseconds statePollInterval{1};

// A child of the test, killed and reaped when the test is done with it.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // Kills it and reaps it: its number is free again.
    void end()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

bool containsPid(const std::vector<harness::ProcessEntry>& entries, pid_t pid)
{
    return std::any_of(entries.begin(), entries.end(),
                       [pid](const harness::ProcessEntry& entry) { return entry.pid == pid; });
}

// In a child: writes the pid into the pipe, then sleeps until it is killed.
[[noreturn]] void reportAndSleep(int output, pid_t pid)
{
    if (write(output, &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) {
        pause();
    }
    _exit(1);
}

// In the parent: the pid that the child has written into the pipe, or -1 if it ended first.
// Both ends are closed.
pid_t reportedPid(const int (&report)[2])
{
    close(report[1]);
    pid_t pid = -1;
    ssize_t got = 0;
    do {
        got = read(report[0], &pid, sizeof pid);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == static_cast<ssize_t>(sizeof pid) ? pid : -1;
}

// The processor time that this process has used, by its own clock.
std::chrono::milliseconds ownProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::milliseconds{now.tv_sec * 1000 + now.tv_nsec / 1000000};
}

// In the child: spins in its own code until it has used the processor time given, then stops
// itself. The clock is a system call: it is read only now and then, so that the time is user
// time.
void spinInUserSpaceAndStop(std::chrono::milliseconds until)
{
    while (ownProcessorTime() < until) {
        for (volatile long turn = 0; turn < spinTurnsBetweenLooks; turn = turn + 1) {
        }
    }
    raise(SIGSTOP);
}

// In the child: spins in the kernel, reading the clock over and over (a system call each time),
// until it has used the processor time given, then stops itself: system time, mostly.
void spinInTheKernelAndStop(std::chrono::milliseconds until)
{
    while (ownProcessorTime() < until) {
    }
    raise(SIGSTOP);
}

// Waits until the process is in the state given (as the table reads it), up to
// harness::fallAsleepLimit: its last state, '?' if it has gone.
char waitForState(pid_t pid, char wanted)
{
    const std::chrono::milliseconds limit = harness::fallAsleepLimit;
    const harness::Wait wait(
        std::string("process ") + std::to_string(pid) + " to be in state " + wanted, limit);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::optional<harness::ProcessEntry> entry = harness::readProcess(pid);
        const char state = entry ? entry->state : '?';
        if (state == wanted || state == '?') {
            return state;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            wait.ranOut();
            return state;
        }
        std::this_thread::sleep_for(statePollInterval);
    }
}

// Waits until the child has stopped itself (SIGSTOP).
bool waitUntilStopped(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

class ProcessTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "process-table-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    // Starts a copy of /bin/sleep named trickyName, sleeping for ever, and waits until it sleeps
    // as that program: the pipe's end that closes on exec says when the exec is under way, the
    // state S when the program has got to its sleep (the kernel gives the process its new name
    // and command line only after closing the pipe).
    pid_t startTrickyNamedSleep()
    {
        program_ = (directory_ / trickyName).string();
        fs::copy_file("/bin/sleep", program_);
        std::vector<char*> arguments = {program_.data(), infinity_.data(), nullptr};
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            return -1;
        }
        const pid_t pid = harness::forkTiedToParent(SIGKILL);
        if (pid == 0) {
            execv(arguments[0], arguments.data());
            _exit(127);
        }
        close(ready[1]);
        char ignored = 0;
        while (read(ready[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        close(ready[0]);
        waitForState(pid, 'S');
        return pid;
    }

    fs::path directory_;
    std::string program_;
    std::string infinity_ = "infinity";
};

TEST_F(ProcessTable, ReadsANameWithParenthesesAndSpacesAndWhatFollowsIt)
{
    const Child sleeper(startTrickyNamedSleep());
    ASSERT_GT(sleeper.pid(), 0);
    const std::optional<harness::ProcessEntry> entry = harness::readProcess(sleeper.pid());
    ASSERT_TRUE(entry) << "no entry for the running child " << sleeper.pid();
    EXPECT_EQ(entry->pid, sleeper.pid());
    EXPECT_EQ(entry->name, trickyName);
    EXPECT_EQ(entry->parent, getpid());
    EXPECT_EQ(entry->session, getsid(0)) << "a child stays in its parent's session";
    EXPECT_EQ(entry->state, 'S') << "a sleeping child";
    EXPECT_EQ(entry->commandLine, program_ + " infinity");

    // It started after this process and before now.
    const std::optional<harness::ProcessEntry> self = harness::readProcess(getpid());
    ASSERT_TRUE(self);
    EXPECT_GT(self->startedAfterBoot, std::chrono::milliseconds{0});
    EXPECT_GE(entry->startedAfterBoot, self->startedAfterBoot);
    EXPECT_LE(entry->startedAfterBoot, harness::sinceBoot());
}

TEST_F(ProcessTable, ReadsTheResidentMemoryOfAChild)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const Child child(harness::forkTiedToParent(SIGKILL));
    if (child.pid() == 0) {
        void* memory =
            mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            _exit(1);
        }
        std::memset(memory, 1, touchedBytes);
        reportAndSleep(report[1], getpid());
    }
    const pid_t touched = reportedPid(report);
    ASSERT_EQ(touched, child.pid()) << "the child could not map its memory";

    // What it touched is resident, what it only mapped is not: kilobytes, not pages or bytes.
    const std::optional<long> resident = harness::residentKilobytes(child.pid());
    ASSERT_TRUE(resident);
    EXPECT_GE(*resident, static_cast<long>(touchedBytes >> 10));
    EXPECT_LT(*resident, static_cast<long>(mappedBytes >> 10));
}

TEST_F(ProcessTable, ReadsAStoppedAnEndedAndAGoneProcess)
{
    Child sleeper(startTrickyNamedSleep());
    ASSERT_GT(sleeper.pid(), 0);
    const pid_t pid = sleeper.pid();

    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(waitUntilStopped(pid));
    std::optional<harness::ProcessEntry> entry = harness::readProcess(pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, 'T') << "a stopped child";

    // Ended but not yet reaped: still there, with no memory and no command line.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT), 0);
    entry = harness::readProcess(pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, 'Z') << "a child that has ended, not yet reaped";
    EXPECT_EQ(entry->name, trickyName);
    EXPECT_EQ(entry->parent, getpid());
    EXPECT_EQ(entry->commandLine, "");
    EXPECT_EQ(harness::residentKilobytes(pid), std::nullopt);

    sleeper.end();
    EXPECT_FALSE(harness::readProcess(pid)) << "an entry for the reaped child " << pid;
    EXPECT_FALSE(harness::readThread(pid, pid));
    EXPECT_EQ(harness::residentKilobytes(pid), std::nullopt);
    EXPECT_FALSE(containsPid(harness::childrenOf(getpid()), pid));
}

TEST_F(ProcessTable, CountsTheProcessorTimeOfASpinningChild)
{
    const Child spinner(harness::forkTiedToParent(SIGKILL));
    if (spinner.pid() == 0) {
        spinInUserSpaceAndStop(userSpin);
        spinInTheKernelAndStop(userSpin + kernelSpin);
        _exit(0);
    }
    // The child's own clock and the table's count the same time; the bounds leave room for the
    // table's whole clock ticks, for what the child used before and after it looked, and for
    // the kernel's split of the time between user and system, which it estimates.
    ASSERT_TRUE(waitUntilStopped(spinner.pid()));
    const std::optional<harness::ProcessEntry> first = harness::readProcess(spinner.pid());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->state, 'T');
    EXPECT_GE(first->processorTime, userSpin / 2) << "user time";
    EXPECT_LE(first->processorTime, userSpin * 2);

    ASSERT_EQ(kill(spinner.pid(), SIGCONT), 0);
    ASSERT_TRUE(waitUntilStopped(spinner.pid()));
    const std::optional<harness::ProcessEntry> second = harness::readProcess(spinner.pid());
    ASSERT_TRUE(second);
    EXPECT_GE(second->processorTime - first->processorTime, kernelSpin / 2) << "system time";
    EXPECT_LE(second->processorTime, (userSpin + kernelSpin) * 2);

    // Its only thread, the main one, has used all of it.
    const std::optional<harness::ProcessEntry> mainThread =
        harness::readThread(spinner.pid(), spinner.pid());
    ASSERT_TRUE(mainThread);
    EXPECT_GE(mainThread->processorTime, (userSpin + kernelSpin) / 2);
    EXPECT_LE(mainThread->processorTime, (userSpin + kernelSpin) * 2);
    EXPECT_EQ(mainThread->parent, getpid());
}

TEST_F(ProcessTable, ListsChildrenAndTheirDescendants)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const Child child(harness::forkTiedToParent(SIGKILL));
    if (child.pid() == 0) {
        const pid_t grandchild = harness::forkTiedToParent(SIGKILL);
        if (grandchild == 0) {
            pause();
            _exit(0);
        }
        reportAndSleep(report[1], grandchild);
    }
    const pid_t grandchild = reportedPid(report);
    ASSERT_GT(grandchild, 0);

    const std::vector<harness::ProcessEntry> children = harness::childrenOf(getpid());
    EXPECT_TRUE(containsPid(children, child.pid()));
    EXPECT_FALSE(containsPid(children, grandchild));

    const std::vector<harness::ProcessEntry> descendants = harness::descendantsOf(getpid());
    EXPECT_TRUE(containsPid(descendants, child.pid()));
    EXPECT_TRUE(containsPid(descendants, grandchild));
    EXPECT_FALSE(containsPid(descendants, getpid()));
    EXPECT_FALSE(containsPid(descendants, getppid()));
    EXPECT_TRUE(std::is_sorted(descendants.begin(), descendants.end(),
                               [](const harness::ProcessEntry& a, const harness::ProcessEntry& b) {
                                   return a.pid < b.pid;
                               }));

    const std::vector<harness::ProcessEntry> childsOwn = harness::descendantsOf(child.pid());
    ASSERT_EQ(childsOwn.size(), 1U);
    EXPECT_EQ(childsOwn.front().pid, grandchild);
    EXPECT_EQ(childsOwn.front().parent, child.pid());

    const std::vector<pid_t> all = harness::processIds();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const pid_t pid : {getpid(), child.pid(), grandchild}) {
        EXPECT_NE(std::find(all.begin(), all.end(), pid), all.end()) << pid << " not listed";
        EXPECT_TRUE(containsPid(harness::processes(), pid)) << pid << " has no entry";
    }
}

} // namespace
