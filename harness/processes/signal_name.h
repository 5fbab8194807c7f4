// A signal by its number, its name and what it means for the program that got it, for the
// sentences that say how a program ended.
#pragma once

#include <string>

namespace harness {

// "signal 11 (SIGSEGV, a read or write of memory the program may not touch)".
std::string signalName(int signal);

} // namespace harness
