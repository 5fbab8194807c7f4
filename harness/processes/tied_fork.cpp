// fork() with a parent-death signal, and a child's environment made before the fork.
#include "tied_fork.h"

#include <algorithm>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h> // environ, with _GNU_SOURCE, which g++ and clang++ define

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

ChildEnvironment::ChildEnvironment()
{
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries_.emplace_back(*entry);
    }
}

ChildEnvironment& ChildEnvironment::unset(const std::string& name)
{
    const std::string prefix = name + "=";
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::string& entry) {
                                      return entry.compare(0, prefix.size(), prefix) == 0;
                                  }),
                   entries_.end());
    return *this;
}

ChildEnvironment& ChildEnvironment::set(const std::string& name, const std::string& value)
{
    unset(name);
    entries_.push_back(name + "=" + value);
    return *this;
}

char* const* ChildEnvironment::pointers()
{
    pointers_.clear();
    for (std::string& entry : entries_) {
        pointers_.push_back(entry.data());
    }
    pointers_.push_back(nullptr);
    return pointers_.data();
}

} // namespace harness
