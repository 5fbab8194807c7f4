// The picture the program must show: the axes and the gallery typed in as tables of vertices,
// and the rasteriser's rules that turn them into the pixels expected in a window of any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probe.h"

namespace expected {

// A vertex in scene units, as the program hands it to OpenGL.
struct Vertex {
    float x;
    float y;
};

// The primitive that a batch's vertices are drawn as.
enum class Mode {
    lines,
    lineStrip,
    lineLoop,
    points,
    triangles,
    triangleStrip,
    triangleFan,
    quads,
    quadStrip,
    polygon
};

// A stipple pattern that keeps every pixel: a solid line.
constexpr std::uint16_t solid = 0xFFFF;

// One batch of the picture: a name to report it by, its mode, its vertices in submission
// order, and the line state it is drawn with.
struct Element {
    std::string name;
    Mode mode;
    std::vector<Vertex> vertices;
    int lineWidth = 1;             // pixels
    std::uint16_t stipple = solid; // one bit per pixel, least significant bit first
};

// The two axes, horizontal first.
const std::vector<Element>& axes();
// The gallery, batch by batch in the order the program draws it.
const std::vector<Element>& gallery();
// Everything the program draws: the axes, then the gallery.
const std::vector<Element>& scene();

// The element with this name; throws if there is none.
const Element& element(const std::string& name);

// The element's name as a test name: "dotted line, width 1" gives "DottedLineWidth1".
std::string identifier(const std::string& name);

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

// What a pixel must show. "Either" is for pixels that a position lies too close to a pixel
// edge for: the rasteriser's rounding may put it on either side.
enum class Expect : std::uint8_t { black, white, either };

// The expected picture for one view, pixel by pixel.
class Picture {
public:
    explicit Picture(const View& view = {});

    const View& view() const { return view_; }
    Expect at(int column, int row) const;

    // A probe for every pixel whose colour is certain: the whole picture.
    std::vector<harness::Probe> everyPixel() const;

    // The probes about one element: every pixel it draws (white), and every pixel within
    // margin pixels of its bounding box that nothing draws (black), so that a missing edge, a
    // gap or a wrongly filled region inside or around the element shows.
    std::vector<harness::Probe> around(const std::string& elementName, int margin = 3) const;

    // A pixel: column from the left, row from the bottom.
    struct Pixel {
        int column;
        int row;
    };

    // The pixels that one element draws for certain, and those it may draw.
    struct Footprint {
        std::vector<Pixel> drawn;
        std::vector<Pixel> unsure;
    };

private:
    size_t index(int column, int row) const;

    View view_;
    std::vector<Footprint> footprints_; // one per element of scene(), in the same order
    std::vector<Expect> pixels_;        // bottom row first
    std::vector<int> drawnBy_;          // the first element that draws each white pixel
};

} // namespace expected
