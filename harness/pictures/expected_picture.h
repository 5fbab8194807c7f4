// The picture the program must show: the axes and the gallery as gallery_description.h has them,
// and GL's rasterisation rules that turn them into the pixels of a window of any size, with each
// choice those rules leave to the implementation (docs/expected-picture.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gallery_description.h"
#include "pixel_probe.h"

namespace expected {

// How the picture is looked at: the view offset that the arrow keys have made, and the
// window's size in pixels.
struct View {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int width = 600;
    int height = 600;
};

// The float offset after n steps of 0.1 (n < 0 for steps the other way), summed one press at
// a time in single precision, as the program sums them.
float stepsOf(int n);

// What a pixel must show. "Either" is for pixels that GL leaves to the implementation one at
// a time: a filled shape's pixel whose centre lies on its edge, a point on a pixel's corner.
enum class Expect : std::uint8_t { black, white, either };

// A pixel: column from the left, row from the bottom.
struct Pixel {
    int column;
    int row;
};

// The pixels that one element draws for certain, and those it may or may not draw.
struct Footprint {
    std::vector<Pixel> drawn;
    std::vector<Pixel> unsure;
};

// One place along a line segment where the line may put a fragment: a column of a line wider
// than tall ("x-major"), a row otherwise. "Across" is then the row (or column).
struct Station {
    int along;
    bool diamondExitDraws;    // whether the diamond-exit rule gives this place a fragment
    int diamondLow;           // where, across: one pixel, or the two a line on a pixel edge
    int diamondHigh;          // lies between
    std::vector<int> choices; // every place across that the rules allow, lowest first
    bool clippedEnd = false;  // where the window's edge cuts the line: an end pixel of its rest
    bool clippedAway = false; // beyond that, outside the window: nothing drawn
};

// A line segment as the rules let an implementation draw it: at most one fragment per
// station, each a run of the line's width across, starting at one of the station's choices.
struct Segment {
    bool alongX = true;
    int direction = 1;     // +1 when drawn towards higher columns (rows), -1 the other way
    bool straight = false; // parallel to a window edge: one place across along its length
    int width = 1;
    std::uint16_t stipple = 0xFFFF;
    bool joinsPrevious = false;    // in a strip or loop, after the first segment
    std::vector<Station> stations; // in drawing order
    size_t firstLow = 0;           // the stations that may hold the first fragment drawn
    size_t firstHigh = 0;
    size_t lastLow = 0; // and the last
    size_t lastHigh = 0;
    size_t fewest = 0; // how many fragments it may have
    size_t most = 0;
    // Inside the window by no more than the rounding margin (along an edge, or touching it at
    // a vertex): rounding may put it outside, and clipping then takes it away whole.
    bool mayBeClippedAway = false;

    Pixel pixel(int along, int across) const
    {
        return alongX ? Pixel{along, across} : Pixel{across, along};
    }
};

// Everything one element may draw: the pixels of its filled parts and points, and its line
// segments, whose pixels depend on choices that the frame shows.
struct Shape {
    Footprint fixed;
    // Each line segment in every way the rules let it be drawn: one, or two for a line at 45
    // degrees, which rounding may make x-major or y-major; each again counted from where it
    // enters the window, for a stippled line whose first vertex is clipped away.
    std::vector<std::vector<Segment>> segments;
    int left = 0; // the box round every pixel it may draw
    int right = -1;
    int bottom = 0;
    int top = -1;
};

// The expected picture for one view: every outcome that GL's rasterisation rules allow. Each
// check is against the one allowed outcome nearest to the frame seen, so that a report shows
// the pixels that no allowed outcome explains.
class Picture {
public:
    explicit Picture(const View& view = {});
    // The picture of these elements alone, drawn in this order: a part of the scene, or a
    // frame cut short.
    Picture(const View& view, std::vector<Element> elements);

    const View& view() const { return view_; }

    // A probe for every pixel whose colour the allowed outcome nearest to the frame decides:
    // the whole picture.
    std::vector<harness::Probe> everyPixel(const harness::Frame& seen) const;

    // The probes about one element, in the allowed outcome nearest to the frame: every pixel
    // it draws (white), and every pixel within margin pixels of the box round everything it
    // may draw that nothing draws (black), so that a missing edge, a gap or a wrongly filled
    // region inside or around the element shows.
    std::vector<harness::Probe> around(const std::string& elementName, const harness::Frame& seen,
                                       int margin = 3) const;

    // The outcome that GL's reference rules give, every choice settled the diamond-exit way
    // (the lower or left pixel for a line on a pixel edge, no pixel whose centre lies on a
    // filled shape's edge): one allowed frame, for tests of the picture itself.
    harness::Frame diamondExit() const;

private:
    // One allowed outcome, pixel by pixel, with the element that draws each white pixel.
    struct Outcome {
        std::vector<Footprint> footprints; // one per element, in the same order
        std::vector<Expect> pixels;        // bottom row first
        std::vector<int> drawnBy;          // the first element that draws each white pixel
    };

    Outcome nearest(const harness::Frame& seen) const;
    size_t index(int column, int row) const;
    Expect at(const Outcome& outcome, int column, int row) const;

    View view_;
    std::vector<Element> elements_; // scene(), or the elements it was given
    std::vector<Shape> shapes_;     // one per element, in the same order
};

} // namespace expected
