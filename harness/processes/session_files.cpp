// Making a session's directories and reading its files.
#include "session_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace harness {

namespace {

// Where X servers put their sockets.
constexpr const char* xSocketDirectory = "/tmp/.X11-unix";
// The directory's usual mode: anyone may add a socket, only its owner may remove it.
constexpr mode_t xSocketDirectoryMode = 01777;

} // namespace

std::string makeRuntimeDirectory(const std::string& session)
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/tavrilon-" + session + "-XXXXXX";
    // mkdtemp makes the directory with mode 0700, as a Wayland runtime directory must be.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    return pattern;
}

void makeXSocketDirectory()
{
    if (mkdir(xSocketDirectory, xSocketDirectoryMode) == 0) {
        chmod(xSocketDirectory, xSocketDirectoryMode); // past the umask
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace harness
