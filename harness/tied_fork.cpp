// fork() with a parent-death signal.
#include "tied_fork.h"

#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

namespace harness {

pid_t forkTiedToParent(int deathSignal)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, deathSignal);
        // The parent may have died before the signal was set up: then nobody would send it.
        if (getppid() != parent) {
            _exit(1);
        }
    }
    return child;
}

} // namespace harness
