// The tests' main: GoogleTest's own, with the problems that the harness notices outside any
// check (harness/problems.h) made failures of the running test.
#include <gtest/gtest.h>

#include "problems.h"

int main(int argc, char** argv)
{
    harness::setProblemHandler([](const std::string& problem) { ADD_FAILURE() << problem; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
