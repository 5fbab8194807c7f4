// Unit tests of the key handlers: which keys pan, by how much, which keys quit, and that every
// other key is ignored. The key codes and the 0.1 step are typed in here from what the keys are
// meant to do, not taken from the program's headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "keys.h"
#include "view_offset.h"

namespace {

// GLUT's special-key codes for the arrows.
constexpr int keyLeft = 100;
constexpr int keyUp = 101;
constexpr int keyRight = 102;
constexpr int keyDown = 103;

// One arrow press moves the drawing by the float nearest to 0.1.
constexpr float step = 0.1f;

// The pointer position that GLUT passes along; the handlers must not care about it, so the
// tests pass an unusual one with x different from y.
constexpr int pointerX = 37;
constexpr int pointerY = 411;

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        offsetX = 0.0f;
        offsetY = 0.0f;
    }

    static void press(int specialKey) { specialKeys(specialKey, pointerX, pointerY); }
};

struct ArrowCase {
    const char* name;
    int key;
    float expectedX;
    float expectedY;
};

const ArrowCase arrowCases[] = {
    {"Left", keyLeft, -step, 0.0f},
    {"Up", keyUp, 0.0f, step},
    {"Right", keyRight, step, 0.0f},
    {"Down", keyDown, 0.0f, -step},
};

TEST_F(KeysTest, EachArrowMovesOneComponentByOneStep)
{
    for (const ArrowCase& arrow : arrowCases) {
        SCOPED_TRACE(arrow.name);
        SetUp();
        press(arrow.key);
        EXPECT_EQ(offsetX, arrow.expectedX);
        EXPECT_EQ(offsetY, arrow.expectedY);

        // A second press adds a second step, rounded to float like the first.
        press(arrow.key);
        EXPECT_EQ(offsetX, arrow.expectedX + arrow.expectedX);
        EXPECT_EQ(offsetY, arrow.expectedY + arrow.expectedY);
    }
}

TEST_F(KeysTest, OppositeArrowsCancelExactly)
{
    press(keyRight);
    press(keyLeft);
    EXPECT_EQ(offsetX, 0.0f);

    press(keyUp);
    press(keyDown);
    EXPECT_EQ(offsetY, 0.0f);
}

TEST_F(KeysTest, TenRightsGiveTheSinglePrecisionSumOfTenSteps)
{
    float sum = 0.0f;
    for (int press_count = 0; press_count < 10; ++press_count) {
        press(keyRight);
        sum += step;
        EXPECT_EQ(offsetX, sum) << "after " << press_count + 1 << " presses";
    }
    // Ten float steps overshoot 1.0 by a few units in the last place; a double sum would not.
    EXPECT_GT(offsetX, 1.0f);
    EXPECT_EQ(offsetY, 0.0f);
}

TEST_F(KeysTest, OffsetHasNoBounds)
{
    float expectedY = 0.0f;
    for (int press_count = 0; press_count < 100; ++press_count) {
        press(keyDown);
        expectedY -= step;
    }
    EXPECT_EQ(offsetY, expectedY);
    EXPECT_LT(offsetY, -9.9f);
}

TEST_F(KeysTest, SpecialKeysOtherThanTheArrowsChangeNothing)
{
    // GLUT's function keys are 1 to 12 and its other special keys 104 (Page Up) to about 120;
    // the range also covers codes that no toolkit sends.
    for (int key = -300; key <= 1000; ++key) {
        if (key >= keyLeft && key <= keyDown) {
            continue;
        }
        press(key);
        ASSERT_EQ(offsetX, 0.0f) << "special key " << key;
        ASSERT_EQ(offsetY, 0.0f) << "special key " << key;
    }
}

// The quitting tests end the process, so each runs in a child process of its own.
using KeysDeathTest = KeysTest;

TEST_F(KeysDeathTest, LowerAndUpperQEndTheProcessWithStatusZeroAndSayNothing)
{
    EXPECT_EXIT(keyboard('q', pointerX, pointerY), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(keyboard('Q', pointerX, pointerY), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(keyboard(0x71, 0, 0), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(keyboard(0x51, 0, 0), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(KeysDeathTest, EveryOtherCharacterCodeIsIgnored)
{
    // The child presses every other code from 0 to 255 and then ends with a status of its own:
    // a handler that quit on a wrong key would end it early with status 0 instead, and the
    // last code written to stderr names the key. The child also checks that no key panned.
    constexpr int survivedStatus = 42;
    constexpr int pannedStatus = 43;
    const auto pressEveryOtherKey = [] {
        for (int code = 0; code <= 255; ++code) {
            if (code == 'q' || code == 'Q') {
                continue;
            }
            std::fprintf(stderr, "character code %d\n", code);
            keyboard(static_cast<unsigned char>(code), pointerX, pointerY);
        }
        std::exit(offsetX == 0.0f && offsetY == 0.0f ? survivedStatus : pannedStatus);
    };
    EXPECT_EXIT(pressEveryOtherKey(), ::testing::ExitedWithCode(survivedStatus), "code 255");
}

} // namespace
