// A traced run's failure as a test's, and its call dump kept under the test's name.
// probe.h (GoogleTest) before the X headers, whose macros (None, Bool) would break it.
#include "probe.h"

#include "traced_run_checks.h"

#include "first_look.h"

#include <fstream>

namespace trace {

TracedRun traceUnlessUntraceable(const KeyScript& script)
{
    if (const auto answer = harness::fixtureAnswer(); answer && !answer->untraceable.empty()) {
        TracedRun run;
        run.failure = answer->untraceable +
                      "\n(so the first_frame fixture found, tracing the program once for every "
                      "trace test; it is not traced again)";
        return run;
    }
    return traceRun(script);
}

void expectRunTraced(const TracedRun& run, const std::string& suite, const std::string& reporter)
{
    if (run.failure.empty()) {
        return;
    }
    if (::testing::UnitTest::GetInstance()->current_test_info()->name() == reporter) {
        FAIL() << run.failure;
    }
    GTEST_SKIP() << "the traced run failed, as " << suite << "." << reporter << " says";
}

std::string keepDump(const TracedRun& run)
{
    // The test's artifact name, with the listing's extension instead of a frame's.
    std::string path = harness::testArtifactPath("calls");
    path.replace(path.rfind(".png"), std::string::npos, ".txt");
    std::ofstream file(path);
    file << run.listing;
    return file ? "call dump saved to " + path : "could not save the call dump to " + path;
}

} // namespace trace
