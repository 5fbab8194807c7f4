// Forking a child process that cannot outlive the test binary, and what the child may do before
// it runs its program.
//
// A fork of a process with several threads (the test binaries have their time limit's watch,
// and more) gets only the thread that forked: a lock that another thread held at that moment,
// the allocator's among them, stays held in the child for ever. So until the child has replaced
// itself with its program (exec), it calls only what POSIX lets a signal handler call: open,
// dup2, setpgid, exec and _exit, never malloc, new or setenv. Everything the child needs (its
// arguments, its environment, its paths) is made before the fork.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

// Like fork(): 0 in the child, the child's pid in the parent. The child is sent deathSignal when
// the test binary dies, however it dies (killed, crashed), so that no X server or program under
// test is left behind. Throws if the fork fails.
pid_t forkTiedToParent(int deathSignal);

// The environment of a program that a child will run: this process's own, with some variables
// set or taken out, made before the fork and handed to execvpe in the child.
class ChildEnvironment {
public:
    ChildEnvironment(); // this process's environment, as it is now
    ChildEnvironment& set(const std::string& name, const std::string& value);
    ChildEnvironment& unset(const std::string& name);
    // The NAME=VALUE strings with a null pointer after them, for execvpe: valid until this
    // object changes or goes.
    char* const* pointers();

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

} // namespace harness
