// The first frame's answer written to its file and read back.
#include "first_frame_answer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace harness {

namespace {

// The lines that head the answer's file, before the departures.
constexpr const char* statusHeading = "calls: ";
constexpr const char* blankHeading = "showed nothing: ";
constexpr const char* untraceableHeading = "untraceable, lines: "; // then that many lines

} // namespace

// The order written here is the one readAnswer expects: three headed lines, the counted
// untraceable lines, then the departures up to the end of the file.
bool writeAnswer(const std::string& path, const FirstFrameAnswer& answer)
{
    std::ofstream file(path);
    file << statusHeading << answer.status << "\n"
         << blankHeading << (answer.showedNothing ? "yes" : "no") << "\n";
    // Split before anything of it is written, because the count goes ahead of the lines: "a\nb"
    // gives 2, an empty reason gives 0.
    std::vector<std::string> untraceable;
    std::istringstream reason(answer.untraceable);
    for (std::string line; std::getline(reason, line);) {
        untraceable.push_back(line);
    }
    file << untraceableHeading << untraceable.size() << "\n";
    for (const std::string& line : untraceable) {
        file << line << "\n";
    }
    // No count is needed for these: readAnswer takes each remaining line as one entry.
    for (const std::string& line : answer.lines) {
        file << line << "\n";
    }
    // Closing flushes what is still buffered, so a write that fails only then is also seen by
    // fail().
    file.close();
    return !file.fail();
}

std::optional<FirstFrameAnswer> readAnswer(const std::string& path)
{
    std::ifstream file(path);
    std::string status;
    std::string blank;
    std::string untraceable;
    // A file that could not be opened fails at the first getline; rfind from position 0 matches a
    // heading only at the line's start.
    if (!std::getline(file, status) || status.rfind(statusHeading, 0) != 0 ||
        !std::getline(file, blank) || blank.rfind(blankHeading, 0) != 0 ||
        !std::getline(file, untraceable) || untraceable.rfind(untraceableHeading, 0) != 0) {
        return std::nullopt;
    }
    FirstFrameAnswer answer;
    answer.status = std::atoi(status.c_str() + std::string(statusHeading).size());
    answer.showedNothing = blank == std::string(blankHeading) + "yes";
    const int untraceableLines =
        std::atoi(untraceable.c_str() + std::string(untraceableHeading).size());
    for (int i = 0; i < untraceableLines; ++i) {
        std::string line;
        // Fewer lines than the count announces means a cut-off file, not an answer.
        if (!std::getline(file, line)) {
            return std::nullopt;
        }
        answer.untraceable += (i > 0 ? "\n" : "") + line;
    }
    for (std::string line; std::getline(file, line);) {
        answer.lines.push_back(line);
    }
    return answer;
}

} // namespace harness
