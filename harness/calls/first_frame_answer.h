// What one traced run of the built program finds of its first frame: whether its GL calls are
// the gallery's description's, and whether its window showed anything; and the file that keeps
// it for a test run (gallery_calls --answer writes it, the tests read it).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harness {

struct FirstFrameAnswer {
    int status = 2;                 // gallery_calls's: 0 the same calls, 1 departures, 2 not known
    std::vector<std::string> lines; // with status 1: each departure, then what to change
    bool showedNothing =
        false; // whether the window stayed black (harness/processes/watched_program.h)
    // Why the program could not be traced, where every trace of it would meet the same: it died,
    // or its first frame never finished. Empty when it was traced, or when it failed otherwise.
    std::string untraceable;
};

// Writes the answer to the file, whole; false if it could not.
bool writeAnswer(const std::string& path, const FirstFrameAnswer& answer);

// The answer in the file; nullopt if there is none (no such file, or not an answer).
std::optional<FirstFrameAnswer> readAnswer(const std::string& path);

} // namespace harness
