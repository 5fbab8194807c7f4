// A captured file's path in the build's artifact directory, named after the run's driver and
// display server.
#include "artifact_path.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

#include "x_server.h"

namespace harness {

std::string artifactPath(const std::string& label)
{
    const std::string directory = TAVRILON_ARTIFACT_DIR;
    mkdir(directory.c_str(), 0755);
    std::string name = label;
    // The same test runs under more than one Mesa driver, and under Xvfb, weston and mutter,
    // maybe at the same time: each run keeps its own frames.
    if (const char* driver = std::getenv("GALLIUM_DRIVER"); driver != nullptr && *driver != '\0') {
        name = std::string(driver) + "." + name;
    }
    if (chosenDisplayServer() == DisplayServer::weston) {
        name = "weston." + name;
    } else if (chosenDisplayServer() == DisplayServer::mutter) {
        name = "mutter." + name;
    }
    // Parameterised test names hold '/', which a file name cannot.
    std::replace(name.begin(), name.end(), '/', '_');
    return directory + "/" + name + ".png";
}

} // namespace harness
