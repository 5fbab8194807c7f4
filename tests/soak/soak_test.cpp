// The soak: after a long run of random keys, every one GLUT knows but q and Q, with the window
// resized now and then, the program still runs, undoing its arrows brings back its first picture
// exactly, and q still ends it with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "soak_report.h"
#include "soak_run.h"
#include "x_server.h"

namespace {

// How long the random keys go on in the suite, and the generator's seed: a short run, so that
// the soak runs with every test. TAVRILON_SOAK_SECONDS and TAVRILON_SOAK_SEED set others, e.g.
// for the two minutes of the benchmarks' soak, its checks included.
constexpr double suiteSeconds = 3.0;
constexpr unsigned int suiteSeed = 1;

double soakSeconds()
{
    const char* text = std::getenv("TAVRILON_SOAK_SECONDS");
    return text != nullptr && *text != '\0' ? std::stod(text) : suiteSeconds;
}

unsigned int soakSeed()
{
    const char* text = std::getenv("TAVRILON_SOAK_SEED");
    return text != nullptr && *text != '\0' ? static_cast<unsigned int>(std::stoul(text))
                                            : suiteSeed;
}

TEST(Soak, LosesNothingThroughRandomKeysAndResizes)
{
    const ::testing::ScopedTrace server{
        __FILE__, __LINE__, "display server: " + harness::XServer::shared().description()};
    soak::SoakResult result;
    try {
        result = soak::runSoak(soakSeconds(), soakSeed());
    } catch (const std::exception& error) {
        FAIL() << "the soak could not run: " << error.what();
    }
    const std::string report = soak::describe(result);
    EXPECT_TRUE(result.aliveThroughout) << report;
    if (result.aliveThroughout) {
        EXPECT_TRUE(result.pictureRestored) << report;
    }
    ASSERT_TRUE(result.quit) << report;
    EXPECT_TRUE(result.quit->exited && result.quit->status == 0) << report;
}

} // namespace
