// The program under test against the one built here, run one after the other with the same
// keys: every picture the first shows, the second shows too, pixel for pixel. With the Windows
// build under test (TAVRILON_TEST_PROGRAM, tools/windows-check) this is Windows' freeglut and
// the cross-built program drawing exactly the Linux program's pictures; with the built program
// under test it shows that the pictures do not vary from one run to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_session.h"
#include "probe.h"

namespace {

using window_tests::DemoSession;
using window_tests::Key;

// One step of the key script: keys pressed in a row, the last one an arrow, so that the picture
// changes with each step and the step's picture is the first new one to show. The keys before
// the arrow are handled first, since key events are handled in the order they arrive.
struct Step {
    std::string name;
    std::vector<Key> keys;
};

// Each arrow, with keys that do nothing in between, and back to where it started.
const std::vector<Step> keyScript = {
    {"Right", {window_tests::right}},
    {"a then Left", {{"a", XK_a, {}}, window_tests::left}},
    {"Up", {window_tests::up}},
    {"space then Down", {{"space", XK_space, {}}, window_tests::down}},
    {"Down", {window_tests::down}},
    {"F1 then Up", {{"F1", XK_F1, {}}, window_tests::up}},
    {"Left", {window_tests::left}},
    {"Escape and Shift+a then Right",
     {{"Escape", XK_Escape, {}}, {"Shift+a", XK_a, {XK_Shift_L}}, window_tests::right}},
};

// The built program's pictures: the first one, then one after each step.
std::vector<harness::Image> referencePictures()
{
    std::vector<harness::Image> pictures;
    DemoSession session(harness::builtBinary(), {});
    session.waitUntilDrawn();
    if (::testing::Test::HasFatalFailure()) {
        return {};
    }
    pictures.push_back(session.grab());
    for (const Step& step : keyScript) {
        for (const Key& key : step.keys) {
            session.press(key);
        }
        const auto changed = session.waitForChange(pictures.back());
        EXPECT_TRUE(changed) << "the built program: " << step.name << " changed nothing";
        if (!changed) {
            return {};
        }
        pictures.push_back(*changed);
    }
    return pictures;
}

TEST(SamePicture, AsTheBuiltProgramAtStartAndAfterEveryKey)
{
    const std::vector<harness::Image> reference = referencePictures();
    ASSERT_EQ(reference.size(), keyScript.size() + 1);

    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    EXPECT_TRUE(harness::waitForSameFrame(session.x, session.window, reference[0], "start"));
    for (std::size_t i = 0; i < keyScript.size(); ++i) {
        const Step& step = keyScript[i];
        for (const Key& key : step.keys) {
            ASSERT_NO_FATAL_FAILURE(session.press(key));
        }
        EXPECT_TRUE(harness::waitForSameFrame(session.x, session.window, reference[i + 1],
                                              gallery::identifier(step.name)))
            << "after " << step.name;
    }
    // The script ends where it began: the very first picture again.
    EXPECT_TRUE(harness::checkSameFrame(session.grab(), reference[0], "back-at-start"));
    session.quitQuietly();
}

} // namespace
