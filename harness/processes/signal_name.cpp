// The signals a program under test may end by, named and explained.
#include "signal_name.h"

#include <csignal>
#include <cstring>

namespace harness {

std::string signalName(int signal)
{
    struct Known {
        int number;
        const char* name;
        const char* meaning;
    };
    // Built on the first call and kept for later ones. The numbers come from the platform's own
    // macros, since some, SIGBUS among them, differ between systems.
    static const Known known[] = {
        {SIGSEGV, "SIGSEGV", "a read or write of memory the program may not touch: a bad pointer"},
        {SIGBUS, "SIGBUS", "an access to memory that is not there as addressed"},
        {SIGFPE, "SIGFPE", "an arithmetic fault, such as an integer division by zero"},
        {SIGILL, "SIGILL", "an instruction the processor does not have"},
        {SIGABRT, "SIGABRT", "abort(): a failed assertion, or a fault the C++ library found"},
        {SIGKILL, "SIGKILL", "killed from outside"},
        {SIGTERM, "SIGTERM", "asked to end from outside"},
        {SIGINT, "SIGINT", "interrupted from outside"},
    };
    for (const Known& each : known) {
        if (each.number == signal) {
            return "signal " + std::to_string(signal) + " (" + each.name + ", " + each.meaning +
                   ")";
        }
    }
    // A signal outside the table, SIGPIPE for one, still gets its number and the C library's
    // description, without the SIG name. The text is copied into the result at once, because
    // strsignal may reuse its buffer on a later call.
    return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

} // namespace harness
