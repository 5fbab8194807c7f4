// The watched program's end and state, and the policy for a window of it that shows nothing.
#include "watched_program.h"

#include <algorithm>
#include <set>

#include "child_process.h"
#include "program_end.h"

namespace harness {

namespace {

// The programs that this process knows to show nothing, by path.
std::set<std::string>& showingNothing()
{
    static std::set<std::string> programs;
    return programs;
}

} // namespace

void knowShowsNothing(const std::string& program)
{
    showingNothing().insert(program);
}

bool programEnded(ChildProcess* program)
{
    return program != nullptr && !program->running();
}

std::string programState(ChildProcess* program)
{
    if (program == nullptr) {
        return {};
    }
    if (const auto ended = program->waitForExit(std::chrono::milliseconds{0})) {
        return describeEnd(*ended, program->standardError());
    }
    // One look: a program stuck in a frame is there at every look, one whose frames never
    // reach the window somewhere else each time.
    return "the program is still running; at this moment its main thread is (a look at one "
           "moment: a program that is not stuck is elsewhere at the next)\n" +
           describe(whereIs(program->programPid()), "  ");
}

BlankSince blankFromNow(const ChildProcess* program)
{
    return {std::chrono::steady_clock::now(),
            program != nullptr ? program->processorTime() : std::chrono::milliseconds{0}};
}

bool blankLongEnough(const ChildProcess* program, const BlankSince& since)
{
    if (program == nullptr) {
        return false;
    }
    const auto blackFor = std::chrono::steady_clock::now() - since.when;
    if (blackFor >= blankWindowKnownPatience && showingNothing().count(program->program()) > 0) {
        return true;
    }
    const bool enough = blackFor >= blankWindowPatience &&
                        program->processorTime() - since.work >=
                            std::max(blankWindowWork, blankWindowWorkPerStart * since.work);
    if (enough) {
        knowShowsNothing(program->program());
    }
    return enough;
}

std::string describeBlank(const ChildProcess* program, const BlankSince& since)
{
    const auto seconds = [](auto duration) {
        const long tenths =
            std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() / 100;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    };
    std::string text =
        "the window stayed black for " + seconds(std::chrono::steady_clock::now() - since.when);
    if (program != nullptr) {
        const auto work = program->processorTime() - since.work;
        text += ", in which the program used " +
                seconds(std::max(work, std::chrono::milliseconds{0})) + " of processor time";
    }
    return text;
}

} // namespace harness
