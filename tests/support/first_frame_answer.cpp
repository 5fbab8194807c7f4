// The first frame's answer written, read back, and asked for where no fixture found it.
#include "first_frame_answer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "demo_process.h"
#include "x_window.h"

namespace harness {

namespace {

// The lines that head the answer's file, before the departures.
constexpr const char* statusHeading = "calls: ";
// With the heading above, this gives a file such as "calls: 1", "showed nothing: no", then one
// departure per line.
constexpr const char* blankHeading = "showed nothing: ";

std::optional<FirstFrameAnswer> readAnswer(const std::string& path)
{
    std::ifstream file(path);
    std::string status;
    std::string blank;
    // Both headings must open their lines, in this order. A missing, empty or cut-off file fails a
    // getline and gives nullopt as well.
    if (!std::getline(file, status) || status.rfind(statusHeading, 0) != 0 ||
        !std::getline(file, blank) || blank.rfind(blankHeading, 0) != 0) {
        return std::nullopt;
    }
    FirstFrameAnswer answer;
    // Skips the heading's 7 characters, so "calls: 1" gives 1.
    answer.status = std::atoi(status.c_str() + std::string(statusHeading).size());
    answer.showedNothing = blank == std::string(blankHeading) + "yes";
    for (std::string line; std::getline(file, line);) {
        answer.lines.push_back(line);
    }
    return answer;
}

// Runs `gallery_calls --answer FILE` into a file of this process's own.
FirstFrameAnswer askedAnswer()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string path =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/tavrilon-first-frame-XXXXXX";
    // mkstemp replaces the X's inside path itself, so from here on path names the file that was
    // created.
    const int file = mkstemp(path.data());
    if (file < 0) {
        return {};
    }
    close(file);
    DemoOptions options;
    options.arguments = {"--answer", path};
    DemoProcess ask(GALLERY_CALLS_TOOL, options);
    FirstFrameAnswer answer;
    // The tool's own exit status is not looked at; the file decides. After a timeout or an
    // unreadable file the answer keeps its default status 2, not known.
    if (ask.waitForExit(3 * defaultTimeout)) {
        answer = readAnswer(path).value_or(FirstFrameAnswer{});
    } else {
        ask.kill();
    }
    std::remove(path.c_str());
    return answer;
}

} // namespace

bool writeAnswer(const std::string& path, const FirstFrameAnswer& answer)
{
    std::ofstream file(path);
    file << statusHeading << answer.status << "\n"
         << blankHeading << (answer.showedNothing ? "yes" : "no") << "\n";
    for (const std::string& line : answer.lines) {
        file << line << "\n";
    }
    // Closing flushes what is still buffered, so a write that fails only then is seen by the check
    // below.
    file.close();
    return !file.fail();
}

std::optional<FirstFrameAnswer> fixtureAnswer()
{
    return readAnswer(FIRST_FRAME_ANSWER);
}

const FirstFrameAnswer& firstFrameAnswer()
{
    // Initialised on the first call and kept for the life of the process. An answer of status 2 is
    // kept too, so the tool is not asked again.
    static const FirstFrameAnswer answer = [] {
        if (auto found = fixtureAnswer()) {
            return *found;
        }
        return askedAnswer();
    }();
    return answer;
}

} // namespace harness
