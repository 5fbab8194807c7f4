// The harness's probe and frame descriptions as GoogleTest results, with the frames saved.
#include "probe.h"

#include <string>

#include "calls_cause.h"
#include "picture_difference.h"

namespace harness {

namespace {

// How long the window must show one and the same wrong picture before a check gives up on it.
// The program redraws all the time, so a picture that has stayed the same this long is the one
// it draws, and waiting longer would only show it again. A window with nothing drawn in it yet
// is waited for up to the whole timeout instead: that guards against a program slow to start.
// Not on the time scale (harness/time_scale.h): a wrong picture is reported as soon as it is
// known, however slow the machine.
constexpr std::chrono::milliseconds settlingTime{1500};

// Polls the window until a frame satisfies the condition (true), or until the window has shown
// the same drawn frame for settlingTime, or the timeout has passed (false). The last frame seen
// is kept in lastSeen, and settled says whether the wait ended because the picture had settled.
bool waitUntilMatchedOrSettled(XConnection& x, Window window,
                               const std::function<bool(const Frame&)>& wanted,
                               const std::string& label, std::chrono::milliseconds timeout,
                               Frame& lastSeen, bool& settled)
{
    using Clock = std::chrono::steady_clock;
    Frame unchanged; // the frame seen at every poll since unchangedSince, already found wrong
    Clock::time_point unchangedSince{};
    settled = false;
    const auto matchedOrSettled = [&](const Frame& frame) {
        if (!unchanged.pixels.empty() && frame == unchanged) {
            const bool drawn = frame.whiteCount() > 0;
            settled = drawn && Clock::now() - unchangedSince >= settlingTime;
            return settled;
        }
        if (wanted(frame)) {
            return true;
        }
        unchanged = frame;
        unchangedSince = Clock::now();
        return false;
    };
    return x.waitForFrame(window, matchedOrSettled, timeout, &lastSeen,
                          "the window to show the picture that \"" + label + "\" checks") &&
           !settled;
}

// A failed check's report, saying first why the check stopped looking when the picture had
// settled (otherwise the timeout ended it).
::testing::AssertionResult whyItStopped(const ::testing::AssertionResult& report, bool settled)
{
    if (!settled || report) {
        return report;
    }
    return ::testing::AssertionFailure() << "the window showed the same picture for "
                                         << settlingTime.count() << " ms: " << report.message();
}

} // namespace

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
    if (const auto cause = callsCause()) {
        return ::testing::AssertionFailure()
               << *cause << "\n  " << saveForInspection(frame, label + "-seen");
    }
    // The elements that differ first, then the first misses pixel by pixel, then the pictures.
    const PictureDifference difference = comparePicture(frame, probes);
    return ::testing::AssertionFailure()
           << "the elements that differ, with boxes in image coordinates (x from the left, y "
              "from the top):\n"
           << describeElements(difference, "  ") << misses << "  "
           << saveForInspection(frame, label + "-seen") << "\n  "
           << saveForInspection(difference.expected, label + "-expected") << "\n  "
           << saveForInspection(differencePicture(frame, difference), label + "-difference") << " ("
           << differenceLegend() << ")";
}

::testing::AssertionResult waitForProbes(XConnection& x, Window window,
                                         const std::vector<Probe>& probes, const std::string& label,
                                         std::chrono::milliseconds timeout)
{
    const auto sameProbesForEveryFrame = [&](const Frame&) { return probes; };
    return waitForProbes(x, window, sameProbesForEveryFrame, label, timeout);
}

::testing::AssertionResult
waitForProbes(XConnection& x, Window window,
              const std::function<std::vector<Probe>(const Frame&)>& probesFor,
              const std::string& label, std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    bool settled = false;
    if (waitUntilMatchedOrSettled(
            x, window, [&](const Frame& frame) { return matchesAll(frame, probesFor(frame)); },
            label, timeout, lastSeen, settled)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return whyItStopped(checkProbes(lastSeen, probesFor(lastSeen), label), settled);
}

::testing::AssertionResult checkSameFrame(const Frame& seen, const Frame& expected,
                                          const std::string& label)
{
    const std::string difference = describeDifference(seen, expected, label);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    if (const auto cause = callsCause()) {
        return ::testing::AssertionFailure()
               << *cause << "\n  " << saveForInspection(seen, label + "-seen");
    }
    auto failure = ::testing::AssertionFailure();
    failure << difference << "  " << saveForInspection(seen, label + "-seen") << "\n  "
            << saveForInspection(expected, label + "-expected");
    if (seen.width == expected.width && seen.height == expected.height) {
        // Every pixel of the expected frame as a probe: what it draws counts as "the picture".
        std::vector<Probe> probes;
        for (int row = 0; row < expected.height; ++row) {
            for (int column = 0; column < expected.width; ++column) {
                const std::uint32_t colour = expected.at(column, row);
                probes.push_back(
                    {colour == black ? "background" : "the picture", column, row, colour});
            }
        }
        const PictureDifference marked = comparePicture(seen, probes);
        failure << "\n  "
                << saveForInspection(differencePicture(seen, marked), label + "-difference") << " ("
                << differenceLegend() << ")";
    }
    return failure;
}

::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Frame& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    bool settled = false;
    if (waitUntilMatchedOrSettled(
            x, window, [&](const Frame& frame) { return frame == expected; }, label, timeout,
            lastSeen, settled)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return whyItStopped(checkSameFrame(lastSeen, expected, label), settled);
}

} // namespace harness
