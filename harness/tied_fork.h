// Forking a child process that cannot outlive the test binary.
#pragma once

#include <sys/types.h>

namespace harness {

// Like fork(): 0 in the child, the child's pid in the parent. The child is sent deathSignal when
// the test binary dies, however it dies (killed, crashed), so that no X server or program under
// test is left behind. Throws if the fork fails.
pid_t forkTiedToParent(int deathSignal);

} // namespace harness
