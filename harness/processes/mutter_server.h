// A private GNOME mutter, headless, with its Xwayland: the GNOME desktop's compositor and window
// manager, as an X program meets them there, for one test binary.
#pragma once

#include <string>

#include <sys/types.h>

namespace harness {

// Starts, in a runtime directory of its own,
//   dbus-run-session -- mutter --wayland --headless --virtual-monitor 1280x1024 -- COMMAND
// mutter needs a session bus, and gets one of its own; it starts Xwayland, then runs COMMAND,
// a shell that writes the X display and the authority file that Xwayland asks for into the
// runtime directory, and then waits. mutter ends when COMMAND ends, and COMMAND ends when a
// keeper process (a fork of the test binary) lets it: when the test binary stops the server or
// dies, however it dies. The keeper then waits for the session to end and ends whatever is left
// of it. mutter's messages (it warns about the services of a full desktop that are missing) go
// to a file that only a failure shows.
class MutterServer {
public:
    MutterServer();
    ~MutterServer();
    MutterServer(const MutterServer&) = delete;
    MutterServer& operator=(const MutterServer&) = delete;

    // The display name for X clients, e.g. ":0".
    const std::string& displayName() const { return displayName_; }
    // The file with the key that Xwayland asks every X client for: XAUTHORITY for the clients.
    const std::string& authorityFile() const { return authorityFile_; }

    // Empty while mutter and its Xwayland run; otherwise what has gone wrong, with mutter's,
    // Xwayland's and the session bus's messages.
    std::string failure();

private:
    std::string messagesPath() const { return runtimeDirectory_ + "/messages"; }
    std::string displayPath() const { return runtimeDirectory_ + "/display"; }
    std::string runningPath() const { return runtimeDirectory_ + "/running"; }
    void stop();

    pid_t keeper_ = -1;
    // The write end of the pipe that the keeper reads: closing it (or dying) tells the keeper to
    // end the session.
    int stopKeeper_ = -1;
    std::string runtimeDirectory_;
    std::string displayName_;
    std::string authorityFile_;
};

} // namespace harness
