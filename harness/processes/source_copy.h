// A copy of the source tree that a test or a benchmark may change freely, as a learner changes
// the real one: the watch mode's test and benchmark save their edits there.
#pragma once

#include <string>

namespace harness {

// Makes `to` hold what the tree at `from` holds, but its git directory and its build
// directories (those with a CMakeCache.txt in them). Build directories already in `to` are kept,
// and so is every file whose contents have not changed, with its time stamp: a build kept there
// only rebuilds what differs. Throws if a file cannot be copied.
void mirrorSourceTree(const std::string& from, const std::string& to);

} // namespace harness
