// The fixture's answer read, or asked for where no fixture found it.
#include "first_look.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "child_process.h"
#include "x_window.h"

namespace harness {

namespace {

// Runs `gallery_calls --answer FILE` into a file of this process's own.
FirstFrameAnswer askedAnswer()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string path =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/tavrilon-first-frame-XXXXXX";
    const int file = mkstemp(path.data());
    if (file < 0) {
        return {};
    }
    close(file);
    ChildOptions options;
    options.arguments = {"--answer", path};
    ChildProcess ask(GALLERY_CALLS_TOOL, options);
    FirstFrameAnswer answer;
    if (ask.waitForExit(3 * defaultTimeout)) {
        answer = readAnswer(path).value_or(FirstFrameAnswer{});
    } else {
        ask.kill();
    }
    std::remove(path.c_str());
    return answer;
}

} // namespace

std::optional<FirstFrameAnswer> fixtureAnswer()
{
    return readAnswer(FIRST_FRAME_ANSWER);
}

const FirstFrameAnswer& firstFrameAnswer()
{
    static const FirstFrameAnswer answer = [] {
        if (auto found = fixtureAnswer()) {
            return *found;
        }
        return askedAnswer();
    }();
    return answer;
}

} // namespace harness
