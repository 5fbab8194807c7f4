// The files that a private desktop session of the tests lives in: its runtime directory, the
// directory of X sockets that its Xwayland needs, and its logs read back.
#pragma once

#include <string>

namespace harness {

// Makes a new directory of mode 0700 under $TMPDIR (or /tmp), named after the session
// ("tavrilon-weston-" and six random characters): a Wayland compositor refuses a runtime
// directory that others may enter. Throws if it cannot be made.
std::string makeRuntimeDirectory(const std::string& session);

// Makes /tmp/.X11-unix, where X servers put their sockets, when it is missing, as it is on a
// machine where no X server has run since boot and nothing made it: weston (10 and 14 alike)
// crashes without it, and mutter will not start Xwayland.
void makeXSocketDirectory();

// The whole file, or an empty string if it cannot be read (not written yet).
std::string readFile(const std::string& path);

} // namespace harness
