// The harness's probe and frame descriptions as GoogleTest results, with the frames saved.
#include "probe.h"

namespace harness {

std::string testArtifactPath(const std::string& label)
{
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        return artifactPath(std::string(test->test_suite_name()) + "." + test->name() + "-" +
                            label);
    }
    return artifactPath(label);
}

std::string saveForInspection(const Frame& frame, const std::string& label)
{
    const std::string path = testArtifactPath(label);
    return writePng(frame, path) ? "frame saved to " + path : "could not save the frame to " + path;
}

::testing::AssertionResult checkProbes(const Frame& frame, const std::vector<Probe>& probes,
                                       const std::string& label)
{
    const std::string misses = describeMisses(frame, probes, label);
    if (misses.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << misses << "  " << saveForInspection(frame, label);
}

::testing::AssertionResult waitForProbes(XConnection& x, Window window,
                                         const std::vector<Probe>& probes, const std::string& label,
                                         std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    if (x.waitForFrame(
            window, [&](const Frame& frame) { return matchesAll(frame, probes); }, timeout,
            &lastSeen)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return checkProbes(lastSeen, probes, label);
}

::testing::AssertionResult
waitForProbes(XConnection& x, Window window,
              const std::function<std::vector<Probe>(const Frame&)>& probesFor,
              const std::string& label, std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    if (x.waitForFrame(
            window, [&](const Frame& frame) { return matchesAll(frame, probesFor(frame)); },
            timeout, &lastSeen)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return checkProbes(lastSeen, probesFor(lastSeen), label);
}

::testing::AssertionResult checkSameFrame(const Frame& seen, const Frame& expected,
                                          const std::string& label)
{
    const std::string difference = describeDifference(seen, expected, label);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << difference << "  " << saveForInspection(seen, label + "-seen") << "\n  "
           << saveForInspection(expected, label + "-expected");
}

::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Frame& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    if (x.waitForFrame(
            window, [&](const Frame& frame) { return frame == expected; }, timeout, &lastSeen)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return checkSameFrame(lastSeen, expected, label);
}

} // namespace harness
