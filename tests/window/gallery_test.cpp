// The gallery in the window: every batch drawn where its vertices put it, and the stipple
// samples with their on/off rhythm read pixel by pixel from the right-hand end of each line.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"
#include "scene_mapping.h"

namespace {

using window_tests::DemoSession;

std::vector<std::string> galleryNames()
{
    std::vector<std::string> names;
    for (const expected::Element& element : expected::gallery()) {
        names.push_back(element.name);
    }
    return names;
}

// Each batch, one case each: every pixel it draws is white, and every pixel in and around its
// bounding box that nothing draws is black. So a moved vertex, a wrong mode (a strip drawn
// as a loop, a fan as a strip), a missing or extra edge or a wrongly filled region shows,
// named by the element and the pixel.
class GalleryElement : public ::testing::TestWithParam<std::string> {};

TEST_P(GalleryElement, IsDrawnWhereItsVerticesPutItWithNothingElseAroundIt)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.findWindow());
    const expected::Picture picture;
    EXPECT_TRUE(harness::waitForProbes(session.x, session.window, picture.around(GetParam()),
                                       expected::identifier(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryElement, ::testing::ValuesIn(galleryNames()),
                         window_tests::CaseName());

// A stipple sample: a horizontal line from x = -0.1 leftwards to x = -1.0 at height y, and the
// rhythm its pattern must give, one mark per pixel from the line's right-hand end: '#' drawn,
// '.' skipped.
struct StippleCase {
    const char* name;
    float y;
    int width;
    const char* rhythm;
};

const StippleCase stippleCases[] = {
    {"DottedWidth1", 1.0f, 1, "#......."},              // 1 on, 7 off
    {"DashedWidth1", 0.9f, 1, "########........"},      // 8 on, 8 off
    {"DashDotDashWidth1", 0.8f, 1, "###...#...###..."}, // bits 0-2, 6 and 10-12
    {"DottedWidth5", 0.7f, 5, "#......."},
    {"DashedWidth5", 0.6f, 5, "########........"},
    {"DashDotDashWidth5", 0.5f, 5, "###...#...###..."},
};

class StippleRhythm : public ::testing::TestWithParam<StippleCase> {};

// The columns and rows are found from the line's ends as the rasteriser treats them: the first
// pixel drawn holds the start, x = -0.1; the pixel holding the end, x = -1.0, is not drawn; a
// line at window height y lies on row floor(y), and a wide one covers its width in rows
// centred there.
TEST_P(StippleRhythm, RepeatsFromTheRightHandEndOnEveryRowOfTheLine)
{
    const StippleCase& sample = GetParam();
    const scene_mapping::WindowPoint start = scene_mapping::sceneToWindow(-0.1, sample.y);
    const scene_mapping::WindowPoint end = scene_mapping::sceneToWindow(-1.0, sample.y);
    const int firstColumn = static_cast<int>(std::floor(start.x));
    const int lastColumn = static_cast<int>(std::floor(end.x)) + 1;
    const int centreRow = static_cast<int>(std::floor(start.y));
    const int halfWidth = (sample.width - 1) / 2;

    std::string expected;
    const std::string rhythm = sample.rhythm;
    for (int column = firstColumn; column >= lastColumn; --column) {
        expected += rhythm[static_cast<size_t>(firstColumn - column) % rhythm.size()];
    }
    const std::string nothing(expected.size(), '.');

    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Frame frame = session.grab();
    // Read from one pixel beyond each end, where the line must have stopped.
    const auto readRow = [&](int row) {
        std::string marks;
        for (int column = firstColumn + 1; column >= lastColumn - 1; --column) {
            marks += frame.isWhite(column, row) ? '#' : '.';
        }
        return marks;
    };
    std::string misses;
    for (int row = centreRow - halfWidth - 1; row <= centreRow + halfWidth + 1; ++row) {
        const bool onTheLine = std::abs(row - centreRow) <= halfWidth;
        const std::string wanted = "." + (onTheLine ? expected : nothing) + ".";
        const std::string seen = readRow(row);
        if (seen != wanted) {
            misses += "  row " + std::to_string(row) + "\n    expected " + wanted +
                      "\n    seen     " + seen + "\n";
        }
    }
    EXPECT_TRUE(misses.empty()) << "columns " << firstColumn + 1 << " down to " << lastColumn - 1
                                << ", right to left:\n"
                                << misses << "  " << harness::saveForInspection(frame, "frame");
}

INSTANTIATE_TEST_SUITE_P(Gallery, StippleRhythm, ::testing::ValuesIn(stippleCases),
                         window_tests::CaseName());

} // namespace
