// The harness's process table for the scripts that look at processes:
//   process_list --session SID        the session's processes that have not ended, a line each:
//                                     "PID, running N s: COMMAND LINE" (what a test that ran out
//                                     of time was still running: tests/support/within_limit.sh)
//   process_list --marked NAME=VALUE  the numbers of the processes whose environment holds
//                                     NAME=VALUE, a line each (the jobs of tools/watch, which
//                                     mark what they start)
// Exits with status 0, also when no process is listed; 2 on a wrong command line.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "process_table.h"

namespace {

void listSession(pid_t session)
{
    const std::chrono::milliseconds now = harness::sinceBoot();
    for (const harness::ProcessEntry& entry : harness::processes()) {
        // An ended process that its parent has not reaped yet runs nothing any more.
        if (entry.session != session || entry.state == 'Z') {
            continue;
        }
        const auto running =
            std::chrono::duration_cast<std::chrono::seconds>(now - entry.startedAfterBoot);
        std::cout << "  " << entry.pid << ", running " << running.count()
                  << " s: " << entry.commandLine << "\n";
    }
}

void listMarked(const std::string& mark)
{
    for (const pid_t pid : harness::processIds()) {
        if (harness::hasVariable(pid, mark)) {
            std::cout << pid << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--session") {
        listSession(static_cast<pid_t>(std::atol(arguments[1].c_str())));
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == "--marked") {
        listMarked(arguments[1]);
        return 0;
    }
    std::cerr << "usage: " << argv[0] << " --session SID | --marked NAME=VALUE\n";
    return 2;
}
