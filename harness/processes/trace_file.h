// Where an apitrace recording of the program goes: one file in a temporary directory of its own.
#pragma once

#include <string>

namespace harness {

// A temporary directory holding one trace file, both removed when it goes.
class TraceFile {
public:
    TraceFile();
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::string path() const { return directory_ + "/tavrilon.trace"; }

private:
    std::string directory_;
};

} // namespace harness
