// The harness's probe and frame descriptions as GoogleTest results, with the frames saved.
#include "probe.h"

#include <string>

#include "artifact_path.h"
#include "calls_cause.h"
#include "picture_difference.h"

namespace harness {

namespace {

// How long the window must show one and the same wrong picture before a check gives up on it.
// The program redraws all the time, so a picture that has stayed the same this long is the one
// it draws, and waiting longer would only show it again. A window that shows nothing at all is
// looked at as long as harness::XConnection::blankLongEnough says instead: time for a program
// that has just shown its window to draw its first frame, however loaded the machine. Not on
// the time scale (harness/processes/time_scale.h): a wrong picture is reported as soon as it is
// known, however slow the machine.
constexpr std::chrono::milliseconds settlingTime{1500};

// Why a wait for a picture ended without it.
enum class Stopped { timedOut, settled, programEnded };

// Polls the window until a frame satisfies the condition (true), or until the window has shown
// the same frame for settlingTime (as long as blankLongEnough says, if it is black), the program
// has ended or the timeout has passed (false, and `stopped` says which). The last frame seen is
// kept in lastSeen, and since when it has been seen in `since`.
bool waitUntilMatchedOrSettled(XConnection& x, Window window,
                               const std::function<bool(const Image&)>& wanted,
                               const std::string& label, std::chrono::milliseconds timeout,
                               Image& lastSeen, Stopped& stopped, BlankSince& since)
{
    Image unchanged; // the frame seen at every poll since `since`, already found wrong
    bool settled = false;
    const auto matchedOrSettled = [&](const Image& frame) {
        if (!unchanged.pixels.empty() && frame == unchanged) {
            settled = frame.whiteCount() > 0
                          ? std::chrono::steady_clock::now() - since.when >= settlingTime
                          : x.blankLongEnough(since);
            return settled;
        }
        if (wanted(frame)) {
            return true;
        }
        unchanged = frame;
        since = x.blankFromNow();
        return false;
    };
    const bool matched =
        x.waitForFrame(window, matchedOrSettled, timeout, &lastSeen,
                       "the window to show the picture that \"" + label + "\" checks") &&
        !settled;
    stopped = settled                   ? Stopped::settled
              : x.watchedProgramEnded() ? Stopped::programEnded
                                        : Stopped::timedOut;
    return matched;
}

// A failed check's report, saying first why the check stopped looking: the picture had settled
// (and what the program is doing, where it shows nothing), or the program had ended (and how).
// Otherwise the timeout ended it.
::testing::AssertionResult whyItStopped(XConnection& x, const Image& lastSeen,
                                        const std::function<::testing::AssertionResult()>& report,
                                        Stopped stopped, const BlankSince& since)
{
    if (stopped == Stopped::programEnded) {
        return ::testing::AssertionFailure()
               << "the program ended while the test waited for its picture: "
               << x.watchedProgramState();
    }
    const ::testing::AssertionResult checked = report();
    if (checked) {
        return checked;
    }
    // Black to the end, whether given up on or timed out.
    if (lastSeen.whiteCount() == 0) {
        return ::testing::AssertionFailure()
               << x.describeBlank(since) << ": no frame reached it, or every frame drew nothing. "
               << x.watchedProgramState() << "\n"
               << checked.message();
    }
    if (stopped != Stopped::settled) {
        return checked;
    }
    return ::testing::AssertionFailure() << "the window showed the same picture for "
                                         << settlingTime.count() << " ms: " << checked.message();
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

std::string saveForInspection(const Image& frame, const std::string& label)
{
    const std::string path = testArtifactPath(label);
    return writePng(frame, path) ? "frame saved to " + path : "could not save the frame to " + path;
}

::testing::AssertionResult checkProbes(const Image& frame, const std::vector<Probe>& probes,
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
    const auto sameProbesForEveryFrame = [&](const Image&) { return probes; };
    return waitForProbes(x, window, sameProbesForEveryFrame, label, timeout);
}

::testing::AssertionResult
waitForProbes(XConnection& x, Window window,
              const std::function<std::vector<Probe>(const Image&)>& probesFor,
              const std::string& label, std::chrono::milliseconds timeout)
{
    Image lastSeen;
    Stopped stopped = Stopped::timedOut;
    BlankSince since;
    if (waitUntilMatchedOrSettled(
            x, window, [&](const Image& frame) { return matchesAll(frame, probesFor(frame)); },
            label, timeout, lastSeen, stopped, since)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty() && stopped != Stopped::programEnded) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return whyItStopped(
        x, lastSeen, [&] { return checkProbes(lastSeen, probesFor(lastSeen), label); }, stopped,
        since);
}

::testing::AssertionResult checkSameFrame(const Image& seen, const Image& expected,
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

::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Image& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout)
{
    Image lastSeen;
    Stopped stopped = Stopped::timedOut;
    BlankSince since;
    if (waitUntilMatchedOrSettled(
            x, window, [&](const Image& frame) { return frame == expected; }, label, timeout,
            lastSeen, stopped, since)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty() && stopped != Stopped::programEnded) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return whyItStopped(
        x, lastSeen, [&] { return checkSameFrame(lastSeen, expected, label); }, stopped, since);
}

} // namespace harness
