// Starting and stopping the private weston, and telling whether its Xwayland still runs.
#include "weston_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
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

// What weston's log says once X clients can connect, followed by the display name.
constexpr const char* listeningMark = "xserver listening on display ";
// What it says when Xwayland has ended, followed by its exit status. Xwayland runs as long as
// weston does; an Xwayland that ends has crashed or been killed.
constexpr const char* xwaylandExitMark = "xserver exited";

// The lines of text that contain mark, each with its newline.
std::string linesWith(const std::string& text, const std::string& mark)
{
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(mark) != std::string::npos) {
            found += line + "\n";
        }
    }
    return found;
}

} // namespace

WestonServer::WestonServer() : runtimeDirectory_(makeRuntimeDirectory("weston"))
{
    makeXSocketDirectory();
    const std::string logOption = "--log=" + logPath();
    const std::string messages = messagesPath();
    ChildEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", runtimeDirectory_);
    char* const* const environmentPointers = environment.pointers();
    // weston dies with the test binary, even if it is killed before it can stop weston.
    pid_ = forkTiedToParent(SIGTERM);
    if (pid_ == 0) {
        const int input = open("/dev/null", O_RDONLY);
        // weston's and Xwayland's own messages: Xwayland reports a crash there.
        const int output = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || output < 0) {
            _exit(127);
        }
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // The headless backend has no screen to show, and the pixman renderer needs no GPU; the
        // Wayland socket lives in the private runtime directory, and no configuration file or
        // screen blanking changes what the tests see.
        const char* const argv[] = {"weston",
                                    "--backend=headless-backend.so",
                                    "--use-pixman",
                                    "--xwayland",
                                    "--width=1280",
                                    "--height=1024",
                                    "--socket=tavrilon-tests",
                                    "--no-config",
                                    "--idle-time=0",
                                    logOption.c_str(),
                                    nullptr};
        // exec changes neither its arguments nor their strings, whatever its type says.
        execvpe("weston", const_cast<char* const*>(argv), environmentPointers);
        _exit(127);
    }

    const std::chrono::milliseconds limit = westonStartLimit;
    const Wait wait("weston to open its X display", limit);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string log = readFile(logPath());
        const std::size_t mark = log.find(listeningMark);
        const std::size_t end = log.find('\n', mark);
        if (mark != std::string::npos && end != std::string::npos) {
            const std::size_t name = mark + std::char_traits<char>::length(listeningMark);
            displayName_ = log.substr(name, end - name);
            break;
        }
        int status = 0;
        const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            if (ended) {
                pid_ = -1;
            }
            const std::string said = readFile(messagesPath()) + log;
            stop();
            throw std::runtime_error(
                std::string("weston did not open an X display ") +
                (ended ? "(it ended" : "(it is still silent after " + describeLimit(limit)) +
                "; are the weston and xwayland packages installed?):\n" + said);
        }
        std::this_thread::sleep_for(startPollInterval);
    }
}

WestonServer::~WestonServer()
{
    stop();
}

void WestonServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDirectory_, ignored);
}

std::string WestonServer::failure()
{
    const std::string log = readFile(logPath());
    const std::string exits = linesWith(log, xwaylandExitMark);
    if (!exits.empty()) {
        return "Xwayland has exited; weston's log says:\n" + exits +
               "and weston's and Xwayland's messages are:\n" + readFile(messagesPath());
    }
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
    }
    if (pid_ <= 0) {
        return "weston has ended; its messages are:\n" + readFile(messagesPath());
    }
    return {};
}

} // namespace harness
