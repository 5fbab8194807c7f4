// The expected picture on its own, with no X server: it accepts each outcome that GL's rules
// allow where they leave a choice, and rejects every other. Frames are made from one allowed
// outcome and then changed a little, each change either one more allowed outcome or a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "expected_picture.h"
#include "image.h"
#include "scene_mapping.h"

namespace {

using harness::Image;

constexpr int size = scene_mapping::defaultWindowSize;

void set(Image& frame, int column, int row, bool lit)
{
    ASSERT_TRUE(frame.contains(column, row)) << "(" << column << ", " << row << ")";
    frame.pixels[static_cast<size_t>(size - 1 - row) * static_cast<size_t>(size) +
                 static_cast<size_t>(column)] = lit ? harness::white : harness::black;
}

// An allowed outcome of the whole picture: the diamond-exit one.
Image allowedFrame()
{
    return expected::Picture().diamondExit();
}

// How many pixels of the frame no allowed outcome explains, in the outcome nearest to it.
size_t misses(const Image& frame, const expected::View& view = {})
{
    size_t count = 0;
    for (const harness::Probe& probe : expected::Picture(view).everyPixel(frame)) {
        count += frame.at(probe.column, probe.row) != probe.expected ? 1U : 0U;
    }
    return count;
}

// Expects the frame accepted when it is an allowed outcome, and rejected when it is a fault.
void expectAcceptedExactlyWhenAllowed(const Image& frame, bool allowed,
                                      const expected::View& view = {})
{
    if (allowed) {
        EXPECT_EQ(misses(frame, view), 0U) << "an allowed outcome is rejected";
    } else {
        EXPECT_GT(misses(frame, view), 0U) << "a fault is accepted";
    }
}

// The window pixel that holds a scene point.
struct At {
    int column;
    int row;
};

At pixelOf(double x, double y)
{
    const scene_mapping::WindowPoint point = scene_mapping::sceneToWindow(x, y);
    return {static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y))};
}

// The lit rows of a column between two rows, lowest first.
std::vector<int> litRows(const Image& frame, int column, int from, int to)
{
    std::vector<int> rows;
    for (int row = from; row <= to; ++row) {
        if (frame.isWhite(column, row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The horizontal axis, window row 299 or 300, from column 27 to 572, and the vertical one,
// column 299 or 300, from row 27 to 572.
int horizontalAxisRow(const Image& frame)
{
    return frame.isWhite(150, 300) ? 300 : 299;
}

int verticalAxisColumn(const Image& frame)
{
    return frame.isWhite(300, 150) ? 300 : 299;
}

// Moves the horizontal axis's pixels in the columns given to the other middle row.
void moveAxis(Image& frame, int fromColumn, int toColumn)
{
    const int row = horizontalAxisRow(frame);
    for (int column = fromColumn; column <= toColumn; ++column) {
        if (column != verticalAxisColumn(frame) && frame.isWhite(column, row)) {
            set(frame, column, row, false);
            set(frame, column, row == 299 ? 300 : 299, true);
        }
    }
}

// The dotted width-5 line at y = 0.7 moved by rows, its lit columns unchanged.
void moveWideLine(Image& frame, int rows)
{
    const At start = pixelOf(-0.1, 0.7);
    const At end = pixelOf(-1.0, 0.7);
    for (int column = end.column - 2; column <= start.column + 2; ++column) {
        const std::vector<int> lit = litRows(frame, column, start.row - 6, start.row + 6);
        for (const int row : lit) {
            set(frame, column, row, false);
        }
        for (const int row : lit) {
            set(frame, column, row + rows, true);
        }
    }
}

// The dots of the dotted width-1 line at y = 1.0 moved by columns (negative: left).
void moveDots(Image& frame, int columns)
{
    const At start = pixelOf(-0.1, 1.0);
    const At end = pixelOf(-1.0, 1.0);
    std::vector<int> lit;
    for (int column = end.column - 2; column <= start.column + 2; ++column) {
        if (frame.isWhite(column, start.row)) {
            lit.push_back(column);
            set(frame, column, start.row, false);
        }
    }
    for (const int column : lit) {
        set(frame, column + columns, start.row, true);
    }
}

// A pixel in the middle of the line strip's first segment, from (-0.6, 0.3) to (-0.3, 0.2),
// whose neighbours on both sides are lit in the same row as it. (-1, -1) if there is none.
At flatStretchOfTheStrip(const Image& frame)
{
    const scene_mapping::WindowPoint from = scene_mapping::sceneToWindow(-0.6, 0.3);
    const scene_mapping::WindowPoint to = scene_mapping::sceneToWindow(-0.3, 0.2);
    const double slope = (to.y - from.y) / (to.x - from.x);
    for (int column = static_cast<int>(from.x) + 5; column < static_cast<int>(to.x) - 5; ++column) {
        // Only the rows near this segment: the strip's next segment runs below it.
        const auto rows = [&](int c) {
            const int near = static_cast<int>(std::floor(from.y + slope * (c + 0.5 - from.x)));
            return litRows(frame, c, near - 2, near + 2);
        };
        if (rows(column).size() == 1 && rows(column - 1) == rows(column) &&
            rows(column + 1) == rows(column)) {
            return {column, rows(column)[0]};
        }
    }
    return {-1, -1};
}

// The pixels whose centres lie on the edge that the triangle fan's first two triangles share,
// from the hub (0.5, 0.5) to vertex 3 (0.6, 0.6): the window's diagonal, between the pixels
// that hold the two ends. Each lies on that edge alone, away from the fan's outline.
std::vector<At> fanSharedEdge()
{
    const At hub = pixelOf(0.5, 0.5);
    const At third = pixelOf(0.6, 0.6);
    std::vector<At> edge;
    for (int c = hub.column; c < third.column; ++c) {
        edge.push_back({c, c});
    }
    return edge;
}

struct ChangeCase {
    const char* name;
    std::function<void(Image&)> change;
    bool allowed;
};

const ChangeCase changeCases[] = {
    // A line exactly between two rows lies wholly in either one, the same along its length.
    {"AxisInTheOtherMiddleRow", [](Image& f) { moveAxis(f, 0, 599); }, true},
    {"HalfTheAxisInTheOtherMiddleRow", [](Image& f) { moveAxis(f, 0, 150); }, false},
    // One fragment more or less than the diamond-exit rule gives: an end pixel.
    {"AxisOnePixelShorter", [](Image& f) { set(f, 572, horizontalAxisRow(f), false); }, true},
    {"AxisOnePixelLonger", [](Image& f) { set(f, 573, horizontalAxisRow(f), true); }, true},
    {"AxisTwoPixelsShorter",
     [](Image& f) {
         set(f, 572, horizontalAxisRow(f), false);
         set(f, 571, horizontalAxisRow(f), false);
     },
     false},
    {"AxisOnePixelShorterAtBothEnds",
     [](Image& f) {
         set(f, 572, horizontalAxisRow(f), false);
         set(f, 27, horizontalAxisRow(f), false);
     },
     false},
    {"AxisWithOnePixelInTheOtherRow", [](Image& f) { moveAxis(f, 200, 200); }, false},
    {"AxisWithAGap", [](Image& f) { set(f, 200, horizontalAxisRow(f), false); }, false},
    // A wide line: its width in consecutive rows, one row either way of the diamond-exit ones.
    {"WideLineOneRowHigher", [](Image& f) { moveWideLine(f, 1); }, true},
    {"WideLineOneRowLower", [](Image& f) { moveWideLine(f, -1); }, true},
    {"WideLineTwoRowsHigher", [](Image& f) { moveWideLine(f, 2); }, false},
    {"WideLineWithoutItsTopRow",
     [](Image& f) {
         const At start = pixelOf(-0.1, 0.7);
         for (int column = 0; column < size; ++column) {
             const std::vector<int> rows = litRows(f, column, start.row - 6, start.row + 6);
             if (rows.size() == 5) {
                 set(f, column, rows.back(), false);
             }
         }
     },
     false},
    // The stipple rhythm is exact, counted from the first fragment: starting one pixel later
    // (one fragment fewer) moves every dot with it; no other shift is allowed.
    {"DotsOnePixelLaterFromALaterStart", [](Image& f) { moveDots(f, -1); }, true},
    {"DotsTwoPixelsLater", [](Image& f) { moveDots(f, -2); }, false},
    {"OneDotMissing", [](Image& f) { set(f, pixelOf(-0.1, 1.0).column - 16, 572, false); }, false},
    // A line well inside the window is drawn: it may not vanish, as one on an edge may.
    {"LetterEMiddleBarMissing",
     [](Image& f) {
         const At from = pixelOf(-1.0, 0.25);
         const At to = pixelOf(-0.8, 0.25);
         for (int column = from.column + 1; column <= to.column; ++column) {
             set(f, column, from.row, false);
         }
     },
     false},
    // A slanted line's fragment may lie one pixel across, one per column, unbroken.
    {"StripPixelOneRowAcross",
     [](Image& f) {
         const At at = flatStretchOfTheStrip(f);
         set(f, at.column, at.row, false);
         set(f, at.column, at.row + 1, true);
     },
     true},
    {"StripWithTwoPixelsInAColumn",
     [](Image& f) {
         const At at = flatStretchOfTheStrip(f);
         set(f, at.column, at.row + 1, true);
     },
     false},
    {"StripWithAGap",
     [](Image& f) {
         const At at = flatStretchOfTheStrip(f);
         set(f, at.column, at.row, false);
     },
     false},
    // Filled shapes and points have no latitude away from their edges.
    {"TriangleWithAHole",
     [](Image& f) {
         const At at = pixelOf(0.35, 0.87);
         set(f, at.column, at.row, false);
     },
     false},
    // Two triangles of one batch that share an edge leave no crack: a fragment whose centre
    // lies on the edge is produced by exactly one of them (either is allowed, neither is not).
    {"FanCrackedAlongTheEdgeItsTrianglesShare",
     [](Image& f) {
         for (const At at : fanSharedEdge()) {
             set(f, at.column, at.row, false);
         }
     },
     false},
    {"FanWithOnePixelOfItsSharedEdgeUnlit",
     [](Image& f) {
         const At at = fanSharedEdge()[fanSharedEdge().size() / 2];
         set(f, at.column, at.row, false);
     },
     false},
    {"PointMovedOneColumn",
     [](Image& f) {
         const At at = pixelOf(0.1, 0.5);
         set(f, at.column, at.row, false);
         set(f, at.column + 1, at.row, true);
     },
     false},
    {"OneStrayPixel",
     [](Image& f) {
         const At at = pixelOf(0.9, 0.2); // in empty space right of the triangle fan
         set(f, at.column, at.row, true);
     },
     false},
};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const ChangeCase& param, std::ostream* out)
{
    *out << param.name;
}

class PictureChange : public ::testing::TestWithParam<ChangeCase> {};

TEST(ExpectedPicture, AcceptsTheDiamondExitOutcome)
{
    EXPECT_EQ(misses(allowedFrame()), 0U);
}

TEST_P(PictureChange, IsAcceptedExactlyWhenGLAllowsIt)
{
    Image frame = allowedFrame();
    const Image before = frame;
    GetParam().change(frame);
    ASSERT_NE(frame, before) << "the change changed nothing";
    expectAcceptedExactlyWhenAllowed(frame, GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(ExpectedPicture, PictureChange, ::testing::ValuesIn(changeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& param) {
                             return std::string(param.param.name);
                         });

// Thirteen steps to the right put the stippled lines' first vertices, their right-hand ends, out
// of the window: clipping gives each line a new first vertex at the window's right edge, and
// where the stipple count starts is then the implementation's choice: from the vertex the
// program gave, as if unclipped (llvmpipe: dots in the columns 627 - 8k, or one column either
// way by the second line rule), or from the edge (softpipe, and the diamond-exit picture: 599 -
// 8k, or 598 - 8k). From anywhere else (597 - 8k) it is a fault.
const expected::View clippedAtTheStart{expected::stepsOf(13), 0.0f};

// The dotted width-1 line at y = 1.0 in that view drawn again, its dots every eighth column
// leftwards from the column given, as far as the line goes.
void redrawClippedDots(Image& frame, int fromColumn)
{
    const auto end = scene_mapping::sceneToWindow(-1.0, 1.0, clippedAtTheStart.offsetX);
    const int row = static_cast<int>(std::floor(end.y));
    const int leftmost = static_cast<int>(std::floor(end.x));
    for (int column = leftmost; column < size; ++column) {
        set(frame, column, row, false);
    }
    for (int column = fromColumn; column > leftmost; column -= 8) {
        set(frame, column, row, true);
    }
}

struct ClippedStippleCase {
    const char* name;
    int firstDot; // the column of the dot drawn last in the line's order, nearest the edge
    bool allowed;
};

const ClippedStippleCase clippedStippleCases[] = {
    {"CountedFromTheVertex", 627 - 4 * 8, true},
    {"CountedFromTheEdge", size - 1, true},
    {"CountedFromTheEdgeOnePixelLater", size - 2, true},
    {"CountedFromNeither", size - 3, false},
};

void PrintTo(const ClippedStippleCase& param, std::ostream* out)
{
    *out << param.name;
}

class ClippedStipple : public ::testing::TestWithParam<ClippedStippleCase> {};

TEST_P(ClippedStipple, IsAcceptedExactlyWhenGLAllowsIt)
{
    Image frame = expected::Picture(clippedAtTheStart).diamondExit();
    ASSERT_EQ(misses(frame, clippedAtTheStart), 0U) << "the diamond-exit outcome is rejected";
    redrawClippedDots(frame, GetParam().firstDot);
    expectAcceptedExactlyWhenAllowed(frame, GetParam().allowed, clippedAtTheStart);
}

INSTANTIATE_TEST_SUITE_P(ExpectedPicture, ClippedStipple, ::testing::ValuesIn(clippedStippleCases),
                         [](const ::testing::TestParamInfo<ClippedStippleCase>& param) {
                             return std::string(param.param.name);
                         });

// Sixteen steps down put the dash-dot-dash line of width 5, y = 0.5, on the window's bottom edge
// (y = -1.1), to within the rounding margin: rounding may leave it inside, where its upper rows
// show, or put it outside, where clipping takes it away whole, wide as it is. Half of it is
// neither.
const expected::View wideLineOnTheEdge{0.0f, expected::stepsOf(-16)};

// Clears the bottom rows of the window between two columns.
void clearBottomRows(Image& frame, int fromColumn, int toColumn)
{
    for (int column = fromColumn; column <= toColumn; ++column) {
        for (int row = 0; row < 3; ++row) {
            set(frame, column, row, false);
        }
    }
}

TEST(ExpectedPicture, AcceptsAWideLineOnTheEdgeDrawnOrClippedAwayButNotHalfOfIt)
{
    const Image drawn = expected::Picture(wideLineOnTheEdge).diamondExit();
    ASSERT_EQ(misses(drawn, wideLineOnTheEdge), 0U) << "the diamond-exit outcome is rejected";
    const At start = pixelOf(-0.1, 0.5);
    const At end = pixelOf(-1.0, 0.5);
    bool shows = false;
    for (int column = end.column; column <= start.column; ++column) {
        shows = shows || drawn.isWhite(column, 0);
    }
    ASSERT_TRUE(shows) << "the line does not show in this view";

    Image clippedAway = drawn;
    clearBottomRows(clippedAway, end.column - 2, start.column + 2);
    EXPECT_EQ(misses(clippedAway, wideLineOnTheEdge), 0U)
        << "the line clipped away whole is rejected";

    Image half = drawn;
    clearBottomRows(half, (end.column + start.column) / 2, start.column + 2);
    EXPECT_GT(misses(half, wideLineOnTheEdge), 0U) << "half of the line is accepted";
}

} // namespace
