// Ending the program: q, Q and a window manager's close end it with status 0; every other key
// leaves it running, with its picture where it was.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"

namespace {

using window_tests::DemoSession;
using window_tests::Key;

// How a run ends, each with status 0 and nothing printed.
struct EndingCase {
    const char* name;
    bool closeWindow; // a window manager's close instead of a key
    Key key;
};

const EndingCase endingCases[] = {
    {"LowerCaseQ", false, {"q", XK_q, {}}},
    // Through XTest, Shift reaches the program first as a special key of its own, then the
    // key as Q.
    {"ShiftQ", false, {"Shift+q", XK_q, {XK_Shift_L}}},
    {"WindowManagersClose", true, {}},
};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const EndingCase& param, std::ostream* out)
{
    *out << param.name;
}

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsTheProgramWithStatusZeroAndNoOutput)
{
    const EndingCase& ending = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    if (ending.closeWindow) {
        session.x.sendClose(session.window);
    } else {
        ASSERT_NO_FATAL_FAILURE(session.press(ending.key));
    }
    const auto result = session.ended();
    ASSERT_TRUE(result) << "still running";
    EXPECT_TRUE(result->exited && result->status == 0) << harness::describe(*result);
    EXPECT_EQ(session.demo.standardOutput(), "");
    EXPECT_EQ(session.demo.standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Ending, Ending, ::testing::ValuesIn(endingCases),
                         window_tests::CaseName());

// The letters other than q, each pressed alone or with the given modifiers.
std::vector<Key> lettersWith(const std::string& prefix, const std::vector<KeySym>& modifiers)
{
    std::vector<Key> keys;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (letter != 'q') {
            keys.push_back(
                {prefix + letter, static_cast<KeySym>(XK_a + (letter - 'a')), modifiers});
        }
    }
    return keys;
}

std::vector<Key> digits()
{
    std::vector<Key> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        keys.push_back({std::to_string(digit), static_cast<KeySym>(XK_0 + digit), {}});
    }
    return keys;
}

std::vector<Key> functionKeys()
{
    std::vector<Key> keys;
    for (int n = 1; n <= 12; ++n) {
        keys.push_back({"F" + std::to_string(n), static_cast<KeySym>(XK_F1 + (n - 1)), {}});
    }
    return keys;
}

// A group of keys that must do nothing at all.
struct KeyGroup {
    const char* name;
    std::vector<Key> keys;
};

std::vector<KeyGroup> keyGroups()
{
    // The control codes include Ctrl+q (0x11) and Ctrl+Shift+q: the character codes of q and
    // Q are the only ones that quit, not the key that carries them.
    std::vector<Key> controlCodes = lettersWith("Ctrl+", {XK_Control_L});
    controlCodes.push_back({"Ctrl+q", XK_q, {XK_Control_L}});
    controlCodes.push_back({"Ctrl+Shift+q", XK_q, {XK_Control_L, XK_Shift_L}});
    return {
        {"Letters", lettersWith("", {})},
        {"CapitalLetters", lettersWith("Shift+", {XK_Shift_L})},
        {"Digits", digits()},
        {"ControlCodes", controlCodes},
        {"CharacterKeys",
         {{"Escape", XK_Escape, {}},
          {"Return", XK_Return, {}},
          {"Tab", XK_Tab, {}},
          {"BackSpace", XK_BackSpace, {}},
          {"Delete", XK_Delete, {}},
          {"space", XK_space, {}},
          {"minus", XK_minus, {}},
          {"period", XK_period, {}}}},
        {"FunctionKeys", functionKeys()},
        {"NavigationKeys",
         {{"Home", XK_Home, {}},
          {"End", XK_End, {}},
          {"Page Up", XK_Prior, {}},
          {"Page Down", XK_Next, {}},
          {"Insert", XK_Insert, {}}}},
        {"ModifierKeys",
         {{"Shift", XK_Shift_L, {}},
          {"right Shift", XK_Shift_R, {}},
          {"Ctrl", XK_Control_L, {}},
          {"right Ctrl", XK_Control_R, {}},
          {"Alt", XK_Alt_L, {}}}},
    };
}

void PrintTo(const KeyGroup& param, std::ostream* out)
{
    *out << param.name;
}

class OtherKeys : public ::testing::TestWithParam<KeyGroup> {};

// Each key is followed by an arrow, alternately Right and Left: key events are handled in the
// order they arrive, so once the arrow's picture shows, the key before it has been handled too.
// The picture must then be exactly the program's own picture for that arrow alone, and the
// program must still be running. (Where the arrows move the picture to is for the panning
// tests to check.)
TEST_P(OtherKeys, NeitherEndTheProgramNorMoveThePicture)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Image atRest = session.grab();
    ASSERT_NO_FATAL_FAILURE(session.press(window_tests::right));
    const auto changed = session.waitForChange(atRest);
    ASSERT_TRUE(changed) << "Right changed nothing";
    const harness::Image& movedRight = *changed;

    bool right = true;
    for (const Key& key : GetParam().keys) {
        SCOPED_TRACE("after " + key.name);
        ASSERT_NO_FATAL_FAILURE(session.press(key));
        ASSERT_NO_FATAL_FAILURE(session.press(right ? window_tests::left : window_tests::right));
        right = !right;
        ASSERT_TRUE(harness::waitForSameFrame(
            session.x, session.window, right ? movedRight : atRest, gallery::identifier(key.name)))
            << "the program " << (session.demo.running() ? "is still running" : "has ended");
        ASSERT_TRUE(session.demo.running());
    }
}

INSTANTIATE_TEST_SUITE_P(Ending, OtherKeys, ::testing::ValuesIn(keyGroups()),
                         window_tests::CaseName());

} // namespace
