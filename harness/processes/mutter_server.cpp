// Starting and stopping the private mutter, and telling whether it still runs.
#include "mutter_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session_files.h"
#include "tied_fork.h"
#include "time_limits.h"
#include "time_scale.h"
#include "waits.h"

namespace harness {

namespace {

// How often the wait for the start looks.
constexpr std::chrono::milliseconds startPollInterval{10};

// What mutter runs once Xwayland takes clients, with DISPLAY and XAUTHORITY set for it: it writes
// both, a line each, into the file $1 (renamed into place, so that it is read whole), then reads
// the FIFO $2 until its last writer closes it. The keeper holds the only writer.
constexpr const char* reportAndWait = R"(printf '%s\n%s\n' "$DISPLAY" "$XAUTHORITY" >"$1.part" &&
mv "$1.part" "$1" && read -r _ <"$2"; exit 0)";

// The paths that the keeper and the session use, and the session's environment, made before
// the fork (harness/processes/tied_fork.h: the keeper and the session allocate nothing).
struct SessionFiles {
    std::string runtimeDirectory;
    std::string messages; // the session's standard output and error
    std::string display;  // where the command writes DISPLAY and XAUTHORITY
    std::string running;  // the FIFO that the command reads until the keeper lets it go
    char* const* environment = nullptr; // the session's, for execvpe
};

// The session itself, in the keeper's child: the bus, mutter and its command. Does not return.
[[noreturn]] void runSession(const SessionFiles& files)
{
    // A process group of its own: everything the session starts (the bus, mutter, Xwayland, the
    // command) is in it, so that one kill ends what is left of it.
    setpgid(0, 0);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(files.messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0) {
        _exit(127);
    }
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // Headless: no screen and no GPU, one virtual monitor the size of the other servers'
    // screens; the Wayland socket in the private runtime directory.
    const char* const argv[] = {"dbus-run-session",
                                "--",
                                "mutter",
                                "--wayland",
                                "--headless",
                                "--virtual-monitor",
                                "1280x1024",
                                "--wayland-display=tavrilon-tests",
                                "--",
                                "sh",
                                "-c",
                                reportAndWait,
                                "sh",
                                files.display.c_str(),
                                files.running.c_str(),
                                nullptr};
    // exec changes neither its arguments nor their strings, whatever its type says.
    execvpe("dbus-run-session", const_cast<char* const*>(argv), files.environment);
    _exit(127);
}

// The keeper, a fork of the test binary: starts the session, waits until the test binary closes
// its end of the pipe stopRead (or dies) or the session ends by itself, then lets the command go
// and ends what is left of the session. Does not return.
[[noreturn]] void keepSession(int stopRead, const SessionFiles& files, int stopLimitMs)
{
    // It stops when the test binary does, through the pipe: Ctrl+C, or a signal to the test
    // binary's process group, ends the test binary and leaves the keeper to end the session.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::signal(signal, SIG_IGN);
    }
    // Nor does it hold the test binary's output streams: ctest reads them until they close.
    const int nowhere = open("/dev/null", O_RDWR);
    if (nowhere < 0) {
        _exit(127);
    }
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        dup2(nowhere, stream);
    }
    // Opened before the session starts, so that the command's open never waits for a writer;
    // not passed on to the session, which would keep the command reading.
    const int running = open(files.running.c_str(), O_RDWR | O_CLOEXEC);
    if (running < 0) {
        _exit(127);
    }
    // The session's orphans become the keeper's children, so that it reaps them: dbus-run-session
    // ends without waiting for the bus it has stopped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t session = fork();
    if (session < 0) {
        _exit(127);
    }
    if (session == 0) {
        close(stopRead);
        runSession(files);
    }
    setpgid(session, session); // on both sides of the fork, so that it is set before the kill
    // A descriptor that poll finds readable once the session has ended. Through syscall: glibc
    // 2.36 (Debian 12) declares pidfd_open without C linkage for C++.
    const int sessionEnded = static_cast<int>(syscall(SYS_pidfd_open, session, 0));
    pollfd waits[] = {{stopRead, POLLIN, 0}, {sessionEnded, POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    // The command's read ends, and with the command mutter, Xwayland and the bus.
    close(running);
    pollfd ended{sessionEnded, POLLIN, 0};
    while (poll(&ended, 1, stopLimitMs) < 0 && errno == EINTR) {
    }
    kill(-session, SIGKILL);
    // Every child left in the session's process group, the session itself included.
    while (waitpid(-session, nullptr, 0) > 0 || errno == EINTR) {
    }
    // Asked to stop, or the test binary has died and cannot remove the runtime directory itself.
    // A session that ended by itself leaves it to the test binary, which reads its messages. rm
    // does it, since the keeper allocates nothing.
    if (waits[0].revents != 0) {
        execlp("rm", "rm", "-rf", "--", files.runtimeDirectory.c_str(),
               static_cast<char*>(nullptr));
    }
    _exit(0);
}

} // namespace

MutterServer::MutterServer() : runtimeDirectory_(makeRuntimeDirectory("mutter"))
{
    makeXSocketDirectory();
    // GSettings' defaults, held in memory: no settings of the user's own desktop (where windows
    // go, how focus follows the pointer) change what the tests see, and nothing is written.
    // mutter is the display server here, not a client of the desktop the tests may run on.
    ChildEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", runtimeDirectory_)
        .set("GSETTINGS_BACKEND", "memory")
        .unset("DISPLAY")
        .unset("WAYLAND_DISPLAY");
    const SessionFiles files{runtimeDirectory_, messagesPath(), displayPath(), runningPath(),
                             environment.pointers()};
    int stopPipe[2];
    if (mkfifo(files.running.c_str(), 0600) != 0 || pipe2(stopPipe, O_CLOEXEC) != 0) {
        stop();
        throw std::runtime_error("cannot make the pipes for mutter in " + runtimeDirectory_);
    }
    const int stopLimitMs = static_cast<int>(mutterStopLimit.count());
    keeper_ = fork();
    if (keeper_ < 0) {
        stop();
        throw std::runtime_error("fork failed");
    }
    if (keeper_ == 0) {
        close(stopPipe[1]);
        keepSession(stopPipe[0], files, stopLimitMs);
    }
    close(stopPipe[0]);
    stopKeeper_ = stopPipe[1];

    const std::chrono::milliseconds limit = mutterStartLimit;
    const Wait wait("mutter to open its X display", limit);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string report = readFile(displayPath());
        const std::size_t end = report.find('\n');
        if (end != std::string::npos) {
            displayName_ = report.substr(0, end);
            authorityFile_ = report.substr(end + 1, report.find('\n', end + 1) - end - 1);
            break;
        }
        const bool ended = waitpid(keeper_, nullptr, WNOHANG) == keeper_;
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            if (ended) {
                keeper_ = -1;
            }
            const std::string said = readFile(messagesPath());
            stop();
            throw std::runtime_error(
                std::string("mutter did not open an X display ") +
                (ended ? "(it ended" : "(it is still starting after " + describeLimit(limit)) +
                "; are the mutter, xwayland and dbus-daemon packages installed? script/bootstrap "
                "gnome installs them):\n" +
                said);
        }
        std::this_thread::sleep_for(startPollInterval);
    }
}

MutterServer::~MutterServer()
{
    stop();
}

void MutterServer::stop()
{
    if (stopKeeper_ >= 0) {
        close(stopKeeper_);
        stopKeeper_ = -1;
    }
    if (keeper_ > 0) {
        waitpid(keeper_, nullptr, 0);
        keeper_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDirectory_, ignored);
}

std::string MutterServer::failure()
{
    if (keeper_ > 0 && waitpid(keeper_, nullptr, WNOHANG) == keeper_) {
        keeper_ = -1;
    }
    if (keeper_ <= 0) {
        return "mutter has ended; its, Xwayland's and the session bus's messages are:\n" +
               readFile(messagesPath());
    }
    return {};
}

} // namespace harness
