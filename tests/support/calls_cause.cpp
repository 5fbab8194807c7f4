// The line that a failed picture check says when the program's calls are not the description's.
#include "calls_cause.h"

#include "first_look.h"

namespace harness {

std::optional<std::string> callsCause()
{
    const FirstFrameAnswer& answer = firstFrameAnswer();
    if (answer.status != 1 || answer.lines.size() < 2) {
        return std::nullopt;
    }
    const std::size_t more = answer.lines.size() - 2;
    return "the program's GL calls are not the gallery's description's, so neither is its "
           "picture: " +
           answer.lines.front() +
           (more > 0 ? " (and " + std::to_string(more) + " more)" : std::string()) + "; " +
           answer.lines.back() +
           " (IdleTrace.FirstFrameIsExactlyTheExpectedCallSequence gives every departure)";
}

} // namespace harness
