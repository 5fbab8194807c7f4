// The tests' main: GoogleTest's own, with the problems that the harness notices outside any
// check (harness/processes/problems.h) made failures of the running test, the waits that ran out
// before a failure named after it (harness/processes/waits.h), the test's whole time limit kept by
// the test itself (harness/processes/run_limit.h), so that a test that runs out says where it was,
// and the run's first look at the program told to the waits (a program that shows nothing is given
// up on sooner).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "first_look.h"
#include "problems.h"
#include "run_limit.h"
#include "waits.h"
#include "watched_program.h"

namespace {

// Prints, after each failure, the waits that had run out before it: a check that fails because
// its wait ran out then says which wait it was, how long it lasted and on which time scale.
class WaitsRunOutPrinter : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        harness::takeWaitsRunOut(); // a previous test's are not this one's
        harness::noteStep(std::string("running ") + test.test_suite_name() + "." + test.name());
    }

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed()) {
            return;
        }
        for (const std::string& wait : harness::takeWaitsRunOut()) {
            std::printf("  Before this failure, %s.\n", wait.c_str());
        }
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    harness::setProblemHandler([](const std::string& problem) { ADD_FAILURE() << problem; });
    ::testing::InitGoogleTest(&argc, argv);
    // After GoogleTest's own printer, so that each note follows the failure it explains.
    ::testing::UnitTest::GetInstance()->listeners().Append(new WaitsRunOutPrinter);
    if (const auto answer = harness::fixtureAnswer(); answer && answer->showedNothing) {
        harness::knowShowsNothing(harness::builtBinary());
    }
    if (const auto limit = harness::handedTimeLimit()) {
        const std::string binary = argv[0];
        harness::limitRunTime(binary.substr(binary.rfind('/') + 1), *limit);
    }
    const int status = RUN_ALL_TESTS();
    // What is left is the end: the test X server stopped, and what the harness started with it.
    harness::noteStep("ending, every case run: stopping the test X server and what the harness "
                      "started");
    return status;
}
