// Panning with real key events: each arrow press moves the whole picture, axes included, by
// 0.1 scene units. Only the keys are sent, so each new picture also shows that the program
// keeps redrawing by itself. Expected pictures are computed from the offset that the presses
// add up to in single precision, never by shifting pixels by a constant.
#include <gtest/gtest.h>

#include <vector>

#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"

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
    // Far enough for nothing to be left in the window.
    {"TwentyTwoRights", std::vector<Key>(22, window_tests::right), 22, 0},
};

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

class ThereAndBack : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ThereAndBack, GivesBackTheFirstPictureExactly)
{
    const ReturnCase& trip = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Frame first = session.grab();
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

} // namespace
