// The window as the user first meets it: its title, its size, the whole picture white on
// black with the axes through the centre, a picture that keeps being redrawn, and one that
// stretches with the window.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"
#include "scene_mapping.h"

namespace {

using window_tests::DemoSession;

TEST(Window, OpensOne600By600WindowTitledOpenGLTavrilonAndDrawsAtOnce)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.findWindow());
    EXPECT_EQ(session.x.title(session.window), "OpenGL Tavrilon");
    const harness::WindowGeometry geometry = session.x.geometry(session.window);
    EXPECT_EQ(geometry.width, 600);
    EXPECT_EQ(geometry.height, 600);
    EXPECT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    EXPECT_TRUE(session.demo.running());
}

// Every pixel that the scene's geometry decides is checked: white where something is drawn,
// black everywhere else, and no pixel of any other colour, not even where rounding decides.
TEST(Window, ShowsTheWholePictureWhiteOnBlackAndNothingElse)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitForPicture());
    const harness::Image frame = session.grab();
    int otherColours = 0;
    for (const std::uint32_t colour : frame.pixels) {
        otherColours += colour == harness::white || colour == harness::black ? 0 : 1;
    }
    EXPECT_EQ(otherColours, 0) << "pixels neither white nor black; "
                               << harness::saveForInspection(frame, "frame");
}

// An axis: the window row or column it lies on, and the first and last pixel along it. The
// axes run from -1 to 1, so each ends 0.1 scene units, 600 x 0.1 / 2.2 = 27.3 pixels, short of
// the window's borders: by GL's diamond-exit rule the first pixel drawn holds window position
// 27.3 and the last 572.7. Where GL leaves the choice, each allowed outcome passes:
// - lying exactly on the edge between the two middle rows (or columns), window position 300,
//   an axis crosses no pixel's diamond and lies wholly in one of the two, either;
// - a line may have one fragment more or less than the diamond-exit rule gives (GL's second
//   line rule): either end one pixel shorter or longer, the count within one of 546.
struct AxisCase {
    const char* name;
    bool horizontal;
};

const AxisCase axisCases[] = {{"horizontal axis", true}, {"vertical axis", false}};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const AxisCase& param, std::ostream* out)
{
    *out << param.name;
}

class Axis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(Axis, CrossesTheCentreAndEndsATenthOfAUnitShortOfEachBorder)
{
    const AxisCase& axis = GetParam();
    constexpr int lineBelow = 299; // the rows (columns) either side of window position 300
    constexpr int lineAbove = 300;
    const int first = static_cast<int>(std::floor(scene_mapping::sceneToWindow(-1.0, 0.0).x));
    const int last = static_cast<int>(std::floor(scene_mapping::sceneToWindow(1.0, 0.0).x));
    ASSERT_EQ(first, 27);
    ASSERT_EQ(last, 572);
    const int diamondExitCount = last - first + 1;

    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.findWindow());
    const expected::Picture picture;
    EXPECT_TRUE(harness::waitForProbes(
        session.x, session.window,
        [&](const harness::Image& seen) { return picture.around(axis.name, seen); }, axis.name));
    // The same, spelled out along the axis: lit in one piece from about first to last, dark
    // beyond both ends, on whichever of the two lines is lit halfway to its left (lower) end.
    const harness::Image frame = session.grab();
    const auto lit = [&](int line, int along) {
        return axis.horizontal ? frame.isWhite(along, line) : frame.isWhite(line, along);
    };
    const int line = lit(lineAbove, 150) ? lineAbove : lineBelow;
    std::string seen;
    for (int along = 0; along < 600; ++along) {
        seen += lit(line, along) ? '#' : '.';
    }
    const size_t litFrom = seen.find('#');
    const size_t litTo = seen.rfind('#');
    std::string wanted(600, '.');
    if (litFrom != std::string::npos) {
        wanted.replace(litFrom, litTo - litFrom + 1, litTo - litFrom + 1, '#');
    }
    // Called only in a failure's message, so that a passing case saves no frame. Rows are
    // given as every message gives them, in image coordinates (y from the top).
    const auto where = [&] {
        return std::string(axis.name) + " along " +
               (axis.horizontal ? "y " + std::to_string(599 - line) : "x " + std::to_string(line)) +
               " (image coordinates, y from the top); " +
               harness::saveForInspection(frame, "frame");
    };
    ASSERT_NE(litFrom, std::string::npos) << where();
    EXPECT_EQ(seen, wanted) << "not in one piece: " << where();
    const int firstSeen = static_cast<int>(litFrom);
    const int lastSeen = static_cast<int>(litTo);
    EXPECT_LE(std::abs(firstSeen - first), 1) << where();
    EXPECT_LE(std::abs(lastSeen - last), 1) << where();
    EXPECT_LE(std::abs(lastSeen - firstSeen + 1 - diamondExitCount), 1) << where();
}

INSTANTIATE_TEST_SUITE_P(Window, Axis, ::testing::ValuesIn(axisCases), window_tests::CaseName());

// Nothing but the program's own frames can repaint its window: rectangles painted over it
// from outside, which send the program no event at all, are gone as soon as the next frame is
// drawn, because each frame asks for the next one.
TEST(Window, KeepsRedrawingThePictureWithoutBeingAsked)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Image before = session.grab();
    // A white block over empty space in the lower left, a black one over the pentagon, given
    // as X does, from the top-left corner.
    session.x.paintRectangle(session.window, 20, 520, 60, 40, harness::white);
    session.x.paintRectangle(session.window, 380, 380, 60, 40, harness::black);
    EXPECT_EQ(session.x.takeLastError(), 0) << "the rectangles could not be painted";
    EXPECT_TRUE(harness::waitForSameFrame(session.x, session.window, before, "repainted"));
}

// The toolkit's default for a resize makes the viewport the whole window, and the view from
// -1.1 to 1.1 is stretched over it on both axes separately: no correction for the aspect.
struct SizeCase {
    const char* name;
    int width;
    int height;
};

const SizeCase sizeCases[] = {{"Wide840x360", 840, 360}, {"Tall380x700", 380, 700}};

void PrintTo(const SizeCase& param, std::ostream* out)
{
    *out << param.name;
}

class Resized : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Resized, StretchesThePictureToFillTheWindow)
{
    const SizeCase& size = GetParam();
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    ASSERT_TRUE(session.x.resize(session.window, size.width, size.height));
    EXPECT_TRUE(session.showsPicture({0.0f, 0.0f, size.width, size.height}, "resized"));
}

INSTANTIATE_TEST_SUITE_P(Window, Resized, ::testing::ValuesIn(sizeCases), window_tests::CaseName());

} // namespace
