// The gallery in the window: every element drawn where its vertices put it, and the stipple
// samples with their on/off rhythm read pixel by pixel from the right-hand end of each line.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "demo_session.h"
#include "expected_picture.h"
#include "probe.h"
#include "scene_mapping.h"

namespace {

using window_tests::DemoSession;

std::vector<std::string> galleryNames()
{
    std::vector<std::string> names;
    for (const gallery::Element& element : gallery::elements()) {
        names.push_back(element.name);
    }
    return names;
}

// Each element, one case each: every pixel it draws is white, and every pixel in and around its
// bounding box that nothing draws is black. So a moved vertex, a wrong mode (a strip drawn
// as a loop, a fan as a strip), a missing or extra edge or a wrongly filled region shows,
// named by the element and the pixel.
class GalleryElement : public ::testing::TestWithParam<std::string> {};

TEST_P(GalleryElement, IsDrawnWhereItsVerticesPutItWithNothingElseAroundIt)
{
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.findWindow());
    const expected::Picture picture;
    EXPECT_TRUE(harness::waitForProbes(
        session.x, session.window,
        [&](const harness::Image& seen) { return picture.around(GetParam(), seen); },
        gallery::identifier(GetParam())));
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

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const StippleCase& param, std::ostream* out)
{
    *out << param.name;
}

class StippleRhythm : public ::testing::TestWithParam<StippleCase> {};

// The columns and rows are found from the line's ends as GL's diamond-exit rule places them:
// the first pixel drawn holds the start, x = -0.1; the pixel holding the end, x = -1.0, is not
// drawn; a line at window height y lies on row floor(y), and a wide one covers its width in
// rows from floor(y - (width - 1) / 2) up. GL allows other outcomes, and each one passes:
// - the rows may be one higher or lower (a fragment may lie one pixel across from the
//   diamond-exit one), the same rows along the whole line;
// - the line may start or end a pixel early or late, with at most one fragment more or less
//   in all; the pattern counts from the first fragment drawn, so its rhythm follows the start.
// The rhythm itself is exact.
TEST_P(StippleRhythm, RepeatsFromTheRightHandEndOnEveryRowOfTheLine)
{
    const StippleCase& sample = GetParam();
    const scene_mapping::WindowPoint start = scene_mapping::sceneToWindow(-0.1, sample.y);
    const scene_mapping::WindowPoint end = scene_mapping::sceneToWindow(-1.0, sample.y);
    const int firstColumn = static_cast<int>(std::floor(start.x));
    const int lastColumn = static_cast<int>(std::floor(end.x)) + 1;
    const int lowestRow = static_cast<int>(std::floor(start.y - (sample.width - 1) / 2.0));
    const int diamondExitCount = firstColumn - lastColumn + 1;
    const std::string rhythm = sample.rhythm;

    // Read from two pixels beyond each end and two rows beyond each side, where nothing of any
    // allowed outcome lies.
    const int readFrom = firstColumn + 2;
    const int readTo = lastColumn - 2;
    const int readBottom = lowestRow - 2;
    const int readTop = lowestRow + sample.width + 1;
    // One allowed outcome: the marks expected on each row read, top row first.
    const auto outcome = [&](int bottomRow, int from, int to) {
        std::vector<std::string> rows;
        for (int row = readTop; row >= readBottom; --row) {
            std::string marks;
            for (int column = readFrom; column >= readTo; --column) {
                const bool onTheLine = row >= bottomRow && row < bottomRow + sample.width &&
                                       column <= from && column >= to;
                marks +=
                    onTheLine ? rhythm[static_cast<size_t>(from - column) % rhythm.size()] : '.';
            }
            rows.push_back(marks);
        }
        return rows;
    };

    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(session.waitUntilDrawn());
    const harness::Image frame = session.grab();
    std::vector<std::string> seen;
    for (int row = readTop; row >= readBottom; --row) {
        std::string marks;
        for (int column = readFrom; column >= readTo; --column) {
            marks += frame.isWhite(column, row) ? '#' : '.';
        }
        seen.push_back(marks);
    }
    bool allowed = false;
    for (int bottomRow = lowestRow - 1; bottomRow <= lowestRow + 1; ++bottomRow) {
        for (int from = firstColumn - 1; from <= firstColumn + 1; ++from) {
            for (int to = lastColumn - 1; to <= lastColumn + 1; ++to) {
                const int count = from - to + 1;
                if (std::abs(count - diamondExitCount) <= 1 &&
                    outcome(bottomRow, from, to) == seen) {
                    allowed = true;
                }
            }
        }
    }
    if (!allowed) {
        // Shown beside the diamond-exit outcome, row by row, each row in image coordinates (y
        // from the top), as every message gives them.
        const std::vector<std::string> wanted = outcome(lowestRow, firstColumn, lastColumn);
        std::string rows;
        for (size_t i = 0; i < seen.size(); ++i) {
            rows += "  y " + std::to_string(frame.height - 1 - (readTop - static_cast<int>(i))) +
                    "\n    diamond exit " + wanted[i] + "\n    seen         " + seen[i] + "\n";
        }
        ADD_FAILURE() << "no allowed outcome shows this; x " << readFrom << " down to " << readTo
                      << ", right to left, y from the top:\n"
                      << rows << "  " << harness::saveForInspection(frame, "frame");
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, StippleRhythm, ::testing::ValuesIn(stippleCases),
                         window_tests::CaseName());

} // namespace
