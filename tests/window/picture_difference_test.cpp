// How a frame's difference from the expected picture is told, on frames made in memory (no X
// server): an allowed frame with one known fault gives that fault's element, its pixel count by
// kind and its box in image coordinates, and nothing else; the difference picture marks it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "expected_picture.h"
#include "image.h"
#include "picture_difference.h"
#include "scene_mapping.h"

namespace {

using harness::Image;

constexpr int size = scene_mapping::defaultWindowSize;
constexpr std::uint32_t red = 0xFF0000;

// A window pixel: column from the left, row from the bottom.
struct PixelAt {
    int column;
    int row; // window row, from the bottom
};

// The window pixel that holds a scene point.
PixelAt windowPixelOf(double x, double y)
{
    const scene_mapping::WindowPoint point = scene_mapping::sceneToWindow(x, y);
    return {static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y))};
}

std::uint32_t& pixel(Image& frame, int column, int row)
{
    return frame.pixels[static_cast<size_t>(size - 1 - row) * static_cast<size_t>(size) +
                        static_cast<size_t>(column)];
}

// One known fault: a block of pixels, given by its lower-left window pixel and its size, set to
// one colour; and what the difference must say of it, its box in image coordinates.
struct FaultCase {
    const char* name;
    double x; // the scene point of the block's lower-left pixel
    double y;
    const char* element;
    int columns;
    int rows;
    std::uint32_t colour;
    harness::PixelFault kind;
};

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

const FaultCase faultCases[] = {
    // A hole in a filled shape: twelve pixels dark inside the quad.
    {"HoleInTheQuad", -0.75, -0.4, "quad", 4, 3, harness::black, harness::PixelFault::darkWhereLit},
    // Something drawn where nothing is, far from every element.
    {"BlockInEmptySpace", 0.9, -0.95, "background", 3, 2, harness::white,
     harness::PixelFault::litWhereDark},
    // A colour the picture does not have, inside the pentagon.
    {"RedInThePentagon", 0.55, -0.5, "pentagon", 2, 1, red, harness::PixelFault::wrongColour},
    // Pixels lit in a gap of the dotted line, one row above it too: counted for the line drawn
    // beside them, not for the background.
    {"FilledGapOfTheDottedLine", -0.5, 1.0, "dotted line, width 1", 1, 2, harness::white,
     harness::PixelFault::litWhereDark},
};

class PictureDifference : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PictureDifference, NamesTheElementCountsItsPixelsAndBoxesThemFromTheUpperLeft)
{
    const FaultCase& fault = GetParam();
    const expected::Picture picture;
    const Image allowed = picture.diamondExit();
    const PixelAt corner = windowPixelOf(fault.x, fault.y);
    Image seen = allowed;
    int changed = 0;
    for (int row = corner.row; row < corner.row + fault.rows; ++row) {
        for (int column = corner.column; column < corner.column + fault.columns; ++column) {
            changed += pixel(seen, column, row) != fault.colour ? 1 : 0;
            pixel(seen, column, row) = fault.colour;
        }
    }
    ASSERT_EQ(changed, fault.columns * fault.rows) << "the block must change every pixel it holds";

    const harness::PictureDifference difference =
        harness::comparePicture(seen, picture.everyPixel(seen));
    ASSERT_EQ(difference.elements.size(), 1U) << harness::describeElements(difference);
    const harness::ElementDifference& element = difference.elements.front();
    EXPECT_EQ(element.element, fault.element);
    const int count = fault.columns * fault.rows;
    EXPECT_EQ(element.litWhereDark, fault.kind == harness::PixelFault::litWhereDark ? count : 0);
    EXPECT_EQ(element.darkWhereLit, fault.kind == harness::PixelFault::darkWhereLit ? count : 0);
    EXPECT_EQ(element.wrongColour, fault.kind == harness::PixelFault::wrongColour ? count : 0);
    // Image rows count from the top: the block's top window row is its first image row.
    EXPECT_EQ(element.left, corner.column);
    EXPECT_EQ(element.right, corner.column + fault.columns - 1);
    EXPECT_EQ(element.top, size - 1 - (corner.row + fault.rows - 1));
    EXPECT_EQ(element.bottom, size - 1 - corner.row);
    EXPECT_EQ(difference.expected, allowed) << "the expected side is the allowed frame itself";
}

INSTANTIATE_TEST_SUITE_P(Faults, PictureDifference, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& fault) {
                             return std::string(fault.param.name);
                         });

// The three panels side by side at 1:1: expected, drawn, difference; the difference shows what
// was drawn in grey and each wrong pixel in the colour of its kind.
TEST(DifferencePicture, SetsExpectedDrawnAndMarkedSideBySide)
{
    const expected::Picture picture;
    const Image allowed = picture.diamondExit();
    Image seen = allowed;
    const PixelAt hole = windowPixelOf(-0.75, -0.4);
    const PixelAt stray = windowPixelOf(0.9, -0.95);
    pixel(seen, hole.column, hole.row) = harness::black;
    pixel(seen, stray.column, stray.row) = harness::white;

    const harness::PictureDifference difference =
        harness::comparePicture(seen, picture.everyPixel(seen));
    const Image panels = harness::differencePicture(seen, difference);
    ASSERT_EQ(panels.height, size);
    ASSERT_GT(panels.width, 3 * size);
    const int gap = (panels.width - 3 * size) / 2;
    const auto panelPixel = [&](int panel, PixelAt at) {
        return panels.at(panel * (size + gap) + at.column, at.row);
    };
    EXPECT_EQ(panelPixel(0, hole), harness::white) << "expected";
    EXPECT_EQ(panelPixel(1, hole), harness::black) << "drawn";
    EXPECT_EQ(panelPixel(2, hole), harness::markDarkWhereLit);
    EXPECT_EQ(panelPixel(0, stray), harness::black) << "expected";
    EXPECT_EQ(panelPixel(1, stray), harness::white) << "drawn";
    EXPECT_EQ(panelPixel(2, stray), harness::markLitWhereDark);
    // A pixel drawn as expected: white in both, grey in the difference.
    const PixelAt quad = windowPixelOf(-0.7, -0.3);
    EXPECT_EQ(panelPixel(0, quad), harness::white);
    EXPECT_EQ(panelPixel(2, quad), harness::markRightlyDrawn);
}

// The allowed frame itself differs in nothing.
TEST(PictureDifference, OfAnAllowedFrameIsEmpty)
{
    const expected::Picture picture;
    const Image allowed = picture.diamondExit();
    const harness::PictureDifference difference =
        harness::comparePicture(allowed, picture.everyPixel(allowed));
    EXPECT_TRUE(difference.empty()) << harness::describeElements(difference);
}

} // namespace

namespace {

// One element's wrong pixels, its box a single row.
harness::ElementDifference differing(const std::string& element, int lit, int dark, int row)
{
    harness::ElementDifference each;
    each.element = element;
    each.litWhereDark = lit;
    each.darkWhereLit = dark;
    each.left = 10;
    each.right = 20;
    each.top = each.bottom = row;
    return each;
}

// What is drawn after a colour set inside a batch is that colour's: one line, the share named.
TEST(PictureCauses, CountWhatIsDrawnAfterAColourForTheColour)
{
    harness::PictureDifference difference;
    difference.elements = {differing("quad strip", 0, 6, 300), differing("pentagon", 0, 20, 320)};
    harness::assignCauses(
        difference,
        {{"quad strip", "glColor3f(0, 0, 0) sets the colour", {"pentagon"}, {}, false}});
    EXPECT_EQ(harness::describeElements(difference),
              "quad strip: 26 pixels (26 dark where lit was expected) in x 10..20, y 300..320: "
              "glColor3f(0, 0, 0) sets the colour; of these pixels, 20 are the pentagon's, drawn "
              "after it with the state it leaves\n");
}

// A batch that runs on lights pixels across other elements and where nothing is: they are its,
// and the elements crossed are named as crossed, not as changed. An element that lost pixels of
// its own stays a change of its own.
TEST(PictureCauses, CountWhatARunawayBatchCrossesForTheBatch)
{
    harness::PictureDifference difference;
    difference.elements = {differing("ten points", 16, 0, 27), differing("background", 20, 0, 33),
                           differing("line loop", 6, 5, 172), differing("triangle", 1, 2, 40)};
    harness::assignCauses(difference,
                          {{"line loop", "no glEnd ends its batch", {}, {"ten points"}, true}});
    EXPECT_EQ(harness::describeElements(difference),
              "line loop: 47 pixels (42 lit where dark was expected, 5 dark where lit was "
              "expected) in x 10..20, y 27..172: no glEnd ends its batch; its drawing reaches "
              "beyond its own place, across elements that are not changed themselves: of these "
              "pixels, 16 lie across the ten points; 20 lie where nothing is drawn (more than 8 "
              "pixels from every element)\n"
              "triangle: 3 pixels (1 lit where dark was expected, 2 dark where lit was expected) "
              "in x 10..20, y 40..40\n");
}

// Alone, the pixels far from every element are named for what they are.
TEST(PictureCauses, SayWhatTheBackgroundIs)
{
    harness::PictureDifference difference;
    difference.elements = {differing("background", 11, 0, 233)};
    EXPECT_EQ(harness::describeElements(difference),
              "where nothing is drawn (more than 8 pixels from every element): 11 pixels (11 lit "
              "where dark was expected) in x 10..20, y 233..233\n");
}

} // namespace
