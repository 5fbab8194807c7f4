// The traced call stream of a run driven by real key events: every frame stays the expected
// frame, and its translation carries the single-precision sums of the arrow keys' steps, while
// every other key changes nothing.
#include <algorithm>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "call_comparison.h"
#include "call_listing.h"
#include "scene_mapping.h"
#include "traced_run.h"
#include "traced_run_checks.h"

namespace {

using scene_mapping::panStep;

// What a key does to the view offset.
enum class Effect { none, left, right, up, down };

struct ScriptedKey {
    KeySym key;
    bool withShift;
    Effect effect;
};

// The script: arrows, with keys that must change nothing between them (letters, a digit,
// Escape, function and editing keys, Shift, which reaches the program as a special key of its
// own). Every such key is followed by an arrow: once the arrow shows in the trace, the key
// before it has been delivered too, since X delivers input in order.
const std::vector<ScriptedKey> script = {
    {XK_Right, false, Effect::right},
    {XK_Left, false, Effect::left}, // back to exactly 0
    {XK_a, false, Effect::none},    // a letter: the keyboard handler
    {XK_Right, false, Effect::right},
    {XK_Right, false, Effect::right},
    {XK_5, false, Effect::none}, // a digit
    {XK_Up, false, Effect::up},
    {XK_F1, false, Effect::none}, // a special key outside the arrows
    {XK_Right, false, Effect::right},
    {XK_Escape, false, Effect::none},
    {XK_Down, false, Effect::down},
    {XK_Down, false, Effect::down}, // below zero
    {XK_Home, false, Effect::none},
    {XK_Right, false, Effect::right},
    {XK_Prior, false, Effect::none}, // Page Up
    {XK_Right, false, Effect::right},
    {XK_Right, false, Effect::right},
    {XK_End, false, Effect::none},
    {XK_Right, false, Effect::right},
    {XK_z, true, Effect::none},       // Shift, a special key, then the letter Z
    {XK_Right, false, Effect::right}, // eight steps right: 0.8000001 in single precision
    {XK_Left, false, Effect::left},
};

std::string keyName(const ScriptedKey& key)
{
    const char* name = XKeysymToString(key.key);
    return std::string(key.withShift ? "Shift+" : "") + (name != nullptr ? name : "?");
}

// Presses every key of the script. After an arrow it waits until the picture has moved, so
// that each arrow's offset is drawn in at least one frame before the next key is pressed.
std::string pressScript(harness::XConnection& x, Window window)
{
    if (script.back().effect == Effect::none) {
        return "the script must end with an arrow, or its last key goes unconfirmed";
    }
    for (const ScriptedKey& key : script) {
        if (key.effect == Effect::none) {
            x.pressKey(window, key.key, key.withShift);
            continue;
        }
        const auto before = x.grab(window);
        if (!before) {
            return "cannot read the window before " + keyName(key);
        }
        x.pressKey(window, key.key, key.withShift);
        if (!x.waitForFrame(window, [&](const harness::Image& now) { return now != *before; })) {
            return "the picture did not move after " + keyName(key);
        }
    }
    return {};
}

// The run with the script pressed. A window that shows nothing leaves the script nothing to see
// a key's effect by: that is the run's failure then.
const trace::TracedRun& keyRun()
{
    static const trace::TracedRun run = [] {
        trace::TracedRun traced = trace::traceUnlessUntraceable(pressScript);
        if (traced.failure.empty() && !traced.showedNothing.empty()) {
            traced.failure = traced.showedNothing + ", so no key's effect can be seen";
        }
        return traced;
    }();
    return run;
}

// The translation that a frame carries.
struct Offset {
    double x;
    double y;
};

// The translation of every frame, read from its glTranslatef alone, so that a change elsewhere
// in the frame (which the test above reports) does not hide what the keys did; nullopt, and a
// failure, at the first frame with no glTranslatef.
std::optional<std::vector<Offset>>
frameTranslations(const std::vector<std::vector<trace::Call>>& frames)
{
    std::vector<Offset> offsets;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto translate =
            std::find_if(frames[i].begin(), frames[i].end(), [](const trace::Call& call) {
                return call.name == "glTranslatef" && call.arguments.size() == 3;
            });
        const std::optional<double> x = translate != frames[i].end()
                                            ? trace::parseNumber(translate->arguments[0])
                                            : std::nullopt;
        const std::optional<double> y = translate != frames[i].end()
                                            ? trace::parseNumber(translate->arguments[1])
                                            : std::nullopt;
        if (!x || !y) {
            ADD_FAILURE() << "frame " << i + 1 << " holds no glTranslatef(x, y, z) with numbers\n"
                          << trace::keepDump(keyRun());
            return std::nullopt;
        }
        offsets.push_back({*x, *y});
    }
    return offsets;
}

// What the offset should be after the start and after each arrow of the script, computed in
// single precision as the program must: one float per component, one panStep per press.
struct ExpectedOffset {
    std::string after; // "the start", or the key and its place in the script
    float x;
    float y;
};

std::vector<ExpectedOffset> expectedOffsets()
{
    float x = 0.0f;
    float y = 0.0f;
    std::vector<ExpectedOffset> offsets = {{"the start", x, y}};
    for (std::size_t i = 0; i < script.size(); ++i) {
        switch (script[i].effect) {
        case Effect::none: continue;
        case Effect::left: x -= panStep; break;
        case Effect::right: x += panStep; break;
        case Effect::up: y += panStep; break;
        case Effect::down: y -= panStep; break;
        }
        offsets.push_back({"key " + std::to_string(i + 1) + " (" + keyName(script[i]) + ")", x, y});
    }
    return offsets;
}

// A run that could not be traced fails one case, which says why; the other is skipped.
class KeyTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace::expectRunTraced(
            keyRun(), "KeyTrace",
            "TranslationIsTheSingleStepSumOfTheArrowsPressedAndOtherKeysChangeNothing");
    }
};

// The run's first frame with its translation's x and y as placeholders: what every frame of the
// run must be, whatever the keys have done to the offset. (That the first frame is the expected
// one, call for call, is IdleTrace's to check; that the translation follows the keys is the
// next case's.)
std::vector<trace::Call> firstFrameAnyOffset(const std::vector<trace::Call>& first)
{
    std::vector<trace::Call> expected = first;
    for (trace::Call& call : expected) {
        if (call.name == "glTranslatef" && call.arguments.size() == 3) {
            call.arguments[0] = "offsetX";
            call.arguments[1] = "offsetY";
        }
    }
    return expected;
}

TEST_F(KeyTrace, EveryFrameRepeatsTheFirstButForItsTranslationWhileKeysArePressed)
{
    const auto frames = trace::splitFrames(keyRun().calls).frames;
    ASSERT_FALSE(frames.empty()) << "no frame (glClear ... glFlush) in the trace";
    const std::vector<trace::Call> expected = firstFrameAnyOffset(frames[0]);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto comparison = trace::compareFrame(expected, frames[i]);
        ASSERT_FALSE(comparison.mismatch)
            << trace::describeMismatchWithFrame(*comparison.mismatch, i + 1, frames[0], frames[i])
            << "\n"
            << trace::keepDump(keyRun());
    }
}

TEST_F(KeyTrace, TranslationIsTheSingleStepSumOfTheArrowsPressedAndOtherKeysChangeNothing)
{
    const auto frames = trace::splitFrames(keyRun().calls).frames;
    ASSERT_FALSE(frames.empty()) << "no frame (glClear ... glFlush) in the trace";
    const std::optional<std::vector<Offset>> translations = frameTranslations(frames);
    ASSERT_TRUE(translations);
    const std::vector<Offset>& offsets = *translations;

    // The offsets in the order that the frames show them, each run of equal frames once.
    std::vector<std::pair<Offset, std::size_t>> shown; // offset, first frame (1-based)
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (shown.empty() || offsets[i].x != shown.back().first.x ||
            offsets[i].y != shown.back().first.y) {
            shown.emplace_back(offsets[i], i + 1);
        }
    }

    const std::vector<ExpectedOffset> expected = expectedOffsets();
    std::ostringstream story;
    story << std::setprecision(9);
    for (std::size_t i = 0; i < std::max(expected.size(), shown.size()); ++i) {
        story << "\n  ";
        if (i < expected.size()) {
            story << "after " << expected[i].after << ": expected (" << expected[i].x << ", "
                  << expected[i].y << ")";
        }
        if (i < shown.size()) {
            story << ", seen (" << shown[i].first.x << ", " << shown[i].first.y << ") from frame "
                  << shown[i].second;
        }
    }
    ASSERT_EQ(shown.size(), expected.size())
        << "the translation changed " << shown.size() - 1 << " times; the script has "
        << expected.size() - 1 << " arrows:" << story.str() << "\n"
        << trace::keepDump(keyRun());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(trace::sameAsPrintedFloat(expected[i].x, shown[i].first.x) &&
                    trace::sameAsPrintedFloat(expected[i].y, shown[i].first.y))
            << "first wrong translation: entry " << i + 1 << story.str() << "\n"
            << trace::keepDump(keyRun());
    }
}

} // namespace
