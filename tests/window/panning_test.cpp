// Panning with real key events: each arrow press moves the whole picture, axes included, by
// 0.1 scene units. Only the keys are sent, so each new picture also shows that the program
// keeps redrawing by itself. Expected pictures are computed from the offset that the presses
// add up to in single precision, never by shifting pixels by a constant.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "calls_cause.h"
#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"
#include "time_scale.h"

namespace {

using expected::stepsOf;
using window_tests::DemoSession;
using window_tests::Key;

// A sequence of arrow presses and the offset, in steps, that it adds up to.
struct PanCase {
    const char* name;
    std::vector<Key> keys;
    int stepsX;
    int stepsY;
};

const PanCase panCases[] = {
    {"OneRight", {window_tests::right}, 1, 0},
    {"OneLeft", {window_tests::left}, -1, 0},
    {"OneUp", {window_tests::up}, 0, 1},
    {"OneDown", {window_tests::down}, 0, -1},
    // The axes then cross at scene point (0.5, -0.3): different steps on the two axes, so
    // that x and y swapped would show.
    {"FiveRightsThreeDowns",
     {window_tests::right, window_tests::down, window_tests::right, window_tests::down,
      window_tests::right, window_tests::right, window_tests::down, window_tests::right},
     5,
     -3},
    // Eleven steps put the vertical axis at the right-hand border: the eleven single-precision
    // steps add up to a little over 1.1, window position 600.00004, so whether it still lights
    // the last column is the rasteriser's call; everywhere else it must be gone, and the
    // picture's left edge, x = -1, now stands at x = 0.1.
    {"ElevenRights", std::vector<Key>(11, window_tests::right), 11, 0},
    // Thirteen put the stippled lines' first vertices, their right-hand ends, out of the window:
    // where the clipped lines' stipple count starts is the rasteriser's call.
    {"ThirteenRights", std::vector<Key>(13, window_tests::right), 13, 0},
    // Far enough for nothing to be left in the window.
    {"TwentyTwoRights", std::vector<Key>(22, window_tests::right), 22, 0},
};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const PanCase& param, std::ostream* out)
{
    *out << param.name;
}

class Pan : public ::testing::TestWithParam<PanCase> {};

TEST_P(Pan, MovesTheWholePictureByATenthOfAUnitPerPress)
{
    const PanCase& pan = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    for (const Key& key : pan.keys) {
        ASSERT_NO_FATAL_FAILURE(session.press(key));
    }
    EXPECT_TRUE(session.showsPicture({stepsOf(pan.stepsX), stepsOf(pan.stepsY)}, "panned"));
}

INSTANTIATE_TEST_SUITE_P(Panning, Pan, ::testing::ValuesIn(panCases), window_tests::CaseName());

// One press and the opposite one bring the offset back to exactly zero: the very first
// picture, pixel for pixel.
struct ReturnCase {
    const char* name;
    Key there;
    Key back;
};

const ReturnCase returnCases[] = {
    {"RightThenLeft", window_tests::right, window_tests::left},
    {"LeftThenRight", window_tests::left, window_tests::right},
    {"UpThenDown", window_tests::up, window_tests::down},
    {"DownThenUp", window_tests::down, window_tests::up},
};

void PrintTo(const ReturnCase& param, std::ostream* out)
{
    *out << param.name;
}

class ThereAndBack : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ThereAndBack, GivesBackTheFirstPictureExactly)
{
    const ReturnCase& trip = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Image first = session.grab();
    ASSERT_NO_FATAL_FAILURE(session.press(trip.there));
    ASSERT_TRUE(session.waitForChange(first)) << trip.there.name << " changed nothing";
    ASSERT_NO_FATAL_FAILURE(session.press(trip.back));
    EXPECT_TRUE(harness::waitForSameFrame(session.x, session.window, first, "back"));
}

INSTANTIATE_TEST_SUITE_P(Panning, ThereAndBack, ::testing::ValuesIn(returnCases),
                         window_tests::CaseName());

// Nothing limits the offset: the picture can be moved right out of the window and brought
// back again, press by press, to where the single-precision sums put it.
TEST(Panning, MovesThePictureOutOfTheWindowAndBackAgain)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    for (int i = 0; i < 22; ++i) {
        ASSERT_NO_FATAL_FAILURE(session.press(window_tests::left));
    }
    ASSERT_TRUE(session.showsPicture({stepsOf(-22), 0.0f}, "gone"));
    float offsetX = stepsOf(-22);
    for (int i = 0; i < 21; ++i) {
        ASSERT_NO_FATAL_FAILURE(session.press(window_tests::right));
        offsetX += 0.1f;
    }
    EXPECT_TRUE(session.showsPicture({offsetX, 0.0f}, "back"));
}

// Holding an arrow down pans on and on: the X server repeats a key held down, and the toolkit
// hands every repeat to the program. How often the key repeats is the server's business (its
// delay before the first repeat and its rate), and how soon the repeats come the machine's, so
// no count or time is asserted: the key is held until the picture has moved twice, once for
// the press and once for a repeat, and then the picture must show a whole number of steps,
// more than one, in the arrow's direction, and stay there once the key is let go.
struct HoldCase {
    const char* name;
    Key key;
    int stepX; // the offset of one press, in steps
    int stepY;
};

const HoldCase holdCases[] = {
    {"Right", window_tests::right, 1, 0},
    {"Left", window_tests::left, -1, 0},
    {"Up", window_tests::up, 0, 1},
    {"Down", window_tests::down, 0, -1},
};

// Twenty steps leave some of the drawing in the window; from twenty-two on, nothing is left
// and every count of steps looks the same, so twenty-two stands for any count from there. A
// slow machine holds the key longer before the test sees a repeat's picture (an emulated one
// has held it for thirteen steps), and may hold it for more than twenty-two.
constexpr int mostSteps = 22;
// The pause between two frames that must be the same for the picture to count as still: a
// settling time, not on the time scale.
constexpr std::chrono::milliseconds stillFor{150};
// How many such pauses the picture may take to come to rest once the key is let go, on a fast
// machine: about seven seconds, times the time scale (harness/processes/time_scale.h).
constexpr int stillnessAttempts = 50;

void PrintTo(const HoldCase& param, std::ostream* out)
{
    *out << param.name;
}

class HeldArrow : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldArrow, PansByWholeStepsWhileHeldAndStopsWhenLetGo)
{
    const HoldCase& hold = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    // The pictures seen while the key is held: the first, then the press's, then a repeat's.
    // The program presents each frame whole (one image a flush), so a grab shows one picture
    // or the next, never a mix. Xvfb repeats after 660 ms, 25 times a second: the key is let
    // go about two thirds of a second after the press, a few steps short of twenty.
    std::vector<harness::Image> pictures{session.grab()};
    const auto movedByARepeat = [&] {
        auto now = session.x.grab(session.window);
        if (now && !(*now == pictures.back())) {
            pictures.push_back(std::move(*now));
        }
        return pictures.size() >= 3;
    };
    ASSERT_TRUE(session.x.holdKey(session.window, hold.key.symbol, movedByARepeat))
        << "the test server's keyboard has no key for " << hold.key.name;

    // Once let go, the picture comes to rest: two frames a moment apart are the same.
    std::optional<harness::Image> still;
    harness::Image before = session.grab();
    for (int attempt = 0; attempt < stillnessAttempts * harness::timeScale() && !still; ++attempt) {
        std::this_thread::sleep_for(stillFor);
        harness::Image now = session.grab();
        if (now == before) {
            still = now;
        }
        before = now;
    }
    ASSERT_TRUE(still) << "the picture kept changing after " << hold.key.name << " was let go, "
                       << stillnessAttempts * harness::timeScale() << " looks " << stillFor.count()
                       << " ms apart (" << stillnessAttempts << " at time scale "
                       << harness::timeScale() << ", TAVRILON_TIME_SCALE)";

    // The number of steps whose picture it is, else the count whose picture it is nearest.
    int steps = 0;
    int nearest = 1;
    size_t fewestMisses = std::numeric_limits<size_t>::max();
    for (int n = 1; n <= mostSteps && steps == 0; ++n) {
        const expected::Picture picture({stepsOf(n * hold.stepX), stepsOf(n * hold.stepY)});
        size_t misses = 0;
        for (const harness::Probe& probe : picture.everyPixel(*still)) {
            misses += still->at(probe.column, probe.row) != probe.expected ? 1U : 0U;
        }
        if (misses == 0) {
            steps = n;
        } else if (misses < fewestMisses) {
            fewestMisses = misses;
            nearest = n;
        }
    }
    if (steps == 0) {
        const expected::Picture picture(
            {stepsOf(nearest * hold.stepX), stepsOf(nearest * hold.stepY)});
        const ::testing::AssertionResult check =
            harness::checkProbes(*still, picture.everyPixel(*still), "held");
        if (harness::callsCause()) {
            // The program's calls are not the gallery's, so no count of steps gives its picture:
            // the check names that cause, and the count would only hide it.
            ADD_FAILURE() << check.message();
        } else {
            ADD_FAILURE() << "the picture is not " << hold.key.name << " pressed 1 to " << mostSteps
                          << " (or more) times; nearest, " << nearest << " times:\n"
                          << check.message();
        }
        return;
    }
    EXPECT_GT(steps, 1) << hold.key.name << " held down moved the picture one step only: "
                        << "the repeats did not reach the program";
    // Still there a while later: nothing moves it once the key is up.
    std::this_thread::sleep_for(stillFor);
    EXPECT_TRUE(harness::checkSameFrame(session.grab(), *still, "let-go"));
}

INSTANTIATE_TEST_SUITE_P(Panning, HeldArrow, ::testing::ValuesIn(holdCases),
                         window_tests::CaseName());

} // namespace
