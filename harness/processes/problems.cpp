// Where the harness's problems go: to the handler that the driver set, or to standard error.
#include "problems.h"

#include <iostream>
#include <utility>

namespace harness {

namespace {

ProblemHandler& handler()
{
    static ProblemHandler current;
    return current;
}

} // namespace

void setProblemHandler(ProblemHandler newHandler)
{
    handler() = std::move(newHandler);
}

void reportProblem(const std::string& problem)
{
    if (handler()) {
        handler()(problem);
    } else {
        std::cerr << "harness: " << problem << '\n';
    }
}

} // namespace harness
