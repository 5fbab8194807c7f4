// Choosing, starting and stopping the private X server.
#include "x_server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mutter_server.h"
#include "tied_fork.h"
#include "time_limits.h"
#include "time_scale.h"
#include "waits.h"
#include "weston_server.h"

namespace harness {

namespace {

// The environment variable that chooses the server, and the names it takes.
constexpr const char* choiceVariable = "TAVRILON_DISPLAY_SERVER";
constexpr const char* xvfbName = "xvfb";
constexpr const char* westonName = "weston";
constexpr const char* mutterName = "mutter";

} // namespace

DisplayServer chosenDisplayServer()
{
    const char* value = std::getenv(choiceVariable);
    const std::string name = value != nullptr ? value : "";
    if (name.empty() || name == xvfbName) {
        return DisplayServer::xvfb;
    }
    if (name == westonName) {
        return DisplayServer::weston;
    }
    if (name == mutterName) {
        return DisplayServer::mutter;
    }
    throw std::runtime_error(std::string(choiceVariable) + "=" + name +
                             ": no such display server; the choices are " + xvfbName + ", " +
                             westonName + " and " + mutterName);
}

XServer& XServer::shared()
{
    static XServer server;
    return server;
}

XServer::XServer() : kind_(chosenDisplayServer())
{
    if (kind_ == DisplayServer::weston) {
        weston_ = std::make_unique<WestonServer>();
        displayName_ = weston_->displayName();
    } else if (kind_ == DisplayServer::mutter) {
        mutter_ = std::make_unique<MutterServer>();
        displayName_ = mutter_->displayName();
        // mutter's Xwayland takes only clients that show the key in this file.
        setenv("XAUTHORITY", mutter_->authorityFile().c_str(), 1);
    } else {
        startXvfb();
    }

    // The program under test and the harness both find the server through DISPLAY. No GPU is
    // used, even on machines that have one, so that every machine renders the same pixels.
    setenv("DISPLAY", displayName_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

void XServer::startXvfb()
{
    int ready[2];
    if (pipe(ready) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string fd = std::to_string(ready[1]);
    // The server dies with the test binary, even if it is killed before it can stop it.
    xvfbPid_ = forkTiedToParent(SIGTERM);
    if (xvfbPid_ == 0) {
        close(ready[0]);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull < 0) {
            _exit(127);
        }
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // -noreset: by default the server resets when its last client disconnects and
        // refuses connections for a moment, which would fail the next test's connection.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);

    // Xvfb writes its display number, then a newline, once it accepts connections.
    const std::chrono::milliseconds limit = xvfbStartLimit;
    const Wait wait("Xvfb to say its display number", limit);
    std::string number;
    pollfd waitForNumber{ready[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos &&
           poll(&waitForNumber, 1, static_cast<int>(limit.count())) > 0) {
        char buffer[16];
        const ssize_t count = read(ready[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(count));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        kill(xvfbPid_, SIGTERM);
        waitpid(xvfbPid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start within " + describeLimit(limit) +
                                 " (is the xvfb package installed?)");
    }
    number.erase(number.find('\n'));
    displayName_ = ":" + number;
}

XServer::~XServer()
{
    if (xvfbPid_ > 0) {
        kill(xvfbPid_, SIGTERM);
        waitpid(xvfbPid_, nullptr, 0);
    }
}

std::string XServer::description() const
{
    switch (kind_) {
    case DisplayServer::weston: return "Xwayland " + displayName_ + " under weston (headless)";
    case DisplayServer::mutter: return "Xwayland " + displayName_ + " under mutter (headless)";
    case DisplayServer::xvfb: break;
    }
    return "Xvfb " + displayName_;
}

std::string XServer::failure()
{
    if (weston_) {
        return weston_->failure();
    }
    if (mutter_) {
        return mutter_->failure();
    }
    return {};
}

} // namespace harness
