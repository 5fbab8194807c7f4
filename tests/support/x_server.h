// A private, headless X server (Xvfb) for one test binary.
#pragma once

#include <string>
#include <sys/types.h>

namespace harness {

// Starts Xvfb on a free display number on first use and stops it when the test binary ends,
// however it ends: normally (the destructor), or killed or crashed (the server is started
// with a parent-death signal).
class XServer {
public:
    // The one server of this process, started on first call.
    static XServer& shared();

    // The display name to connect to, e.g. ":3".
    const std::string& displayName() const { return displayName_; }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

private:
    XServer();

    pid_t pid_ = -1;
    std::string displayName_;
};

} // namespace harness
