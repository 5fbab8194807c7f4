// Making and removing the temporary directory of a trace file.
#include "trace_file.h"

#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace harness {

TraceFile::TraceFile()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/tavrilon-trace-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    directory_ = pattern;
}

TraceFile::~TraceFile()
{
    unlink(path().c_str());
    rmdir(directory_.c_str());
}

} // namespace harness
