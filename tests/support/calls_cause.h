// Whether a failed picture check has a cause that another test names better: the program's GL
// calls departing from the gallery's description. The picture is then wrong wherever the two
// disagree, whichever of them is wrong, and a picture check says so in one line instead of
// diagnosing pixels.
#pragma once

#include <optional>
#include <string>

namespace harness {

// nullopt when the program's first frame makes the calls that the gallery's description makes,
// or when that cannot be told (the program under test is not the one built here, or it could
// not be traced); otherwise one line naming the first departure and what to change. From the
// run's first look at the program (tests/support/first_look.h).
std::optional<std::string> callsCause();

} // namespace harness
