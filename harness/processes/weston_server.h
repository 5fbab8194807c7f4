// A private weston on its headless backend, with Xwayland: a Wayland desktop's compositor and
// window manager, as an X program meets them there, for one test binary.
#pragma once

#include <string>

#include <sys/types.h>

namespace harness {

// Starts weston in a runtime directory of its own and reads the X display that it opens for
// Xwayland from its log; Xwayland itself starts when the first X client connects. The
// destructor stops weston by its pid (which stops Xwayland too) and removes the directory.
// weston is started with a parent-death signal, so it dies with the test binary however that
// ends.
class WestonServer {
public:
    WestonServer();
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    // The display name for X clients, e.g. ":2".
    const std::string& displayName() const { return displayName_; }

    // Empty while weston and Xwayland run; otherwise what has gone wrong, with the lines of
    // weston's log and Xwayland's messages that tell why.
    std::string failure();

private:
    std::string logPath() const { return runtimeDirectory_ + "/weston.log"; }
    std::string messagesPath() const { return runtimeDirectory_ + "/messages"; }
    void stop();

    pid_t pid_ = -1;
    std::string runtimeDirectory_;
    std::string displayName_;
};

} // namespace harness
