// Checking pixel probes and whole frames, and reporting what was missed.
#include "probe.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

namespace harness {

namespace {

// How many misses a report spells out; the rest are only counted.
constexpr int reportedMisses = 3;
// The neighbourhood pictures span this many pixels on each side of a miss.
constexpr int pictureRadius = 5;

// How long the window must show one and the same wrong picture before a check gives up on it.
// The program redraws all the time, so a picture that has stayed the same this long is the one
// it draws, and waiting longer would only show it again. A window with nothing drawn in it yet
// is waited for up to the whole timeout instead: that guards against a program slow to start.
constexpr std::chrono::milliseconds settlingTime{1500};

// Polls the window until a frame satisfies the condition (true), or until the window has shown
// the same drawn frame for settlingTime, or the timeout has passed (false). The last frame seen
// is kept in lastSeen, and settled says whether the wait ended because the picture had settled.
bool waitUntilMatchedOrSettled(XConnection& x, Window window,
                               const std::function<bool(const Frame&)>& wanted,
                               std::chrono::milliseconds timeout, Frame& lastSeen, bool& settled)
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
    return x.waitForFrame(window, matchedOrSettled, timeout, &lastSeen) && !settled;
}

// A failed check's report, saying first why the check stopped looking when the picture had
// settled (otherwise the timeout ended it).
::testing::AssertionResult whyItStopped(const ::testing::AssertionResult& report, bool settled)
{
    if (!settled || report) {
        return report;
    }
    return ::testing::AssertionFailure()
           << "the window showed the same picture for " << settlingTime.count() << " ms: "
           << report.message();
}

char mark(std::uint32_t colour)
{
    return colour == white ? '#' : colour == black ? '.' : '?';
}

// Where pixel (column, row) is in a grid of marks the size of the frame, held bottom row first
// like the window rows the probes use (Frame::pixels holds the top row first).
size_t gridIndex(const Frame& frame, int column, int row)
{
    return static_cast<size_t>(row) * static_cast<size_t>(frame.width) +
           static_cast<size_t>(column);
}

// The pixels around (column, row), top row first, as seen on the left and as expected on the
// right ('#' white, '.' black, ' ' no expectation), the probed pixel in brackets.
std::string sideBySide(const Frame& seen, const std::vector<char>& expected, int column, int row)
{
    std::ostringstream picture;
    picture << "    seen" << std::string(static_cast<size_t>(6 * pictureRadius), ' ')
            << "expected\n";
    for (int y = row + pictureRadius; y >= row - pictureRadius; --y) {
        std::string left = "    ";
        std::string right = "   ";
        for (int x = column - pictureRadius; x <= column + pictureRadius; ++x) {
            const bool probed = x == column && y == row;
            const char want = seen.contains(x, y) ? expected[gridIndex(seen, x, y)] : ' ';
            left += probed ? '[' : ' ';
            left += mark(seen.at(x, y));
            left += probed ? ']' : ' ';
            right += probed ? '[' : ' ';
            right += want;
            right += probed ? ']' : ' ';
        }
        picture << left << right << '\n';
    }
    return picture.str();
}

} // namespace

std::string saveForInspection(const Frame& frame, const std::string& label)
{
    const std::string path = artifactPath(label);
    return writePng(frame, path) ? "frame saved to " + path : "could not save the frame to " + path;
}

std::string colourName(std::uint32_t colour)
{
    if (colour == white) {
        return "white";
    }
    if (colour == black) {
        return "black";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%06X", colour);
    return hex;
}

bool matchesAll(const Frame& frame, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        if (frame.at(probe.column, probe.row) != probe.expected) {
            return false;
        }
    }
    return true;
}

::testing::AssertionResult checkProbes(const Frame& frame, const std::vector<Probe>& probes,
                                       const std::string& label)
{
    std::vector<const Probe*> misses;
    for (const Probe& probe : probes) {
        if (frame.at(probe.column, probe.row) != probe.expected) {
            misses.push_back(&probe);
        }
    }
    if (misses.empty()) {
        return ::testing::AssertionSuccess();
    }

    std::vector<char> expected(frame.pixels.size(), ' ');
    for (const Probe& probe : probes) {
        if (frame.contains(probe.column, probe.row)) {
            expected[gridIndex(frame, probe.column, probe.row)] = mark(probe.expected);
        }
    }
    auto failure = ::testing::AssertionFailure();
    failure << misses.size() << " of " << probes.size() << " probed pixels are wrong in a "
            << frame.width << " x " << frame.height << " frame (" << label << ")\n";
    for (size_t i = 0; i < misses.size() && i < static_cast<size_t>(reportedMisses); ++i) {
        const Probe& miss = *misses[i];
        failure << "  " << miss.element << ": pixel (" << miss.column << ", " << miss.row
                << ") from the lower-left corner: expected " << colourName(miss.expected)
                << ", seen " << colourName(frame.at(miss.column, miss.row)) << "\n"
                << sideBySide(frame, expected, miss.column, miss.row);
    }
    return failure << "  " << saveForInspection(frame, label);
}

::testing::AssertionResult waitForProbes(XConnection& x, Window window,
                                         const std::vector<Probe>& probes, const std::string& label,
                                         std::chrono::milliseconds timeout)
{
    return waitForProbes(
        x, window, [&](const Frame&) { return probes; }, label, timeout);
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
            timeout, lastSeen, settled)) {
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
    if (seen == expected) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    if (seen.width != expected.width || seen.height != expected.height) {
        failure << "the frame is " << seen.width << " x " << seen.height << ", expected "
                << expected.width << " x " << expected.height << " (" << label << ")\n";
    } else {
        std::optional<std::pair<int, int>> first;
        int differing = 0;
        for (int row = 0; row < seen.height; ++row) {
            for (int column = 0; column < seen.width; ++column) {
                if (seen.at(column, row) != expected.at(column, row)) {
                    ++differing;
                    if (!first) {
                        first = std::make_pair(column, row);
                    }
                }
            }
        }
        const auto [column, row] = *first;
        std::vector<char> marks(expected.pixels.size());
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                marks[gridIndex(expected, x, y)] = mark(expected.at(x, y));
            }
        }
        failure << differing << " pixels differ from the expected frame (" << label
                << "); the first, from the bottom row up: (" << column << ", " << row
                << "): expected " << colourName(expected.at(column, row)) << ", seen "
                << colourName(seen.at(column, row)) << "\n"
                << sideBySide(seen, marks, column, row);
    }
    return failure << "  " << saveForInspection(seen, label + "-seen") << "\n  "
                   << saveForInspection(expected, label + "-expected");
}

::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Frame& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout)
{
    Frame lastSeen;
    bool settled = false;
    if (waitUntilMatchedOrSettled(
            x, window, [&](const Frame& frame) { return frame == expected; }, timeout, lastSeen,
            settled)) {
        return ::testing::AssertionSuccess();
    }
    if (lastSeen.pixels.empty()) {
        return ::testing::AssertionFailure() << "the window could not be read (" << label << ")";
    }
    return whyItStopped(checkSameFrame(lastSeen, expected, label), settled);
}

} // namespace harness
