// The gallery as the tests know it: every element the program must draw, by the name the tests
// report it by, with its mode, its vertices in the order they are sent, how they are sent and its
// line state, typed in from the numbers the program must draw (never read from the program). The
// expected picture, the expected GL calls (harness/described_frame.h), the labelled picture's
// tool and the tests all read it; docs/changing-the-gallery.md says what adding or changing an
// element takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace expected {

// A vertex in scene units, as the program hands it to OpenGL.
struct Vertex {
    float x;
    float y;
};

// The primitive that an element's vertices are drawn as: what glBegin is given.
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

// The mode by its GL name, e.g. "GL_LINE_LOOP".
std::string glName(Mode mode);

// A stipple pattern that keeps every pixel: a solid line.
constexpr std::uint16_t solid = 0xFFFF;

// How the program sends each vertex: glVertex2f(x, y), or glVertex3f(x, y, 0). Both draw the
// same in 2D; the calls tell them apart.
enum class Components { xy, xyz };

// One element of the picture: one glBegin ... glEnd of the gallery (the frame set-up's axes share
// one between them), with a name to report it by, its mode, its vertices in submission order and
// how they are sent, and the line state it is drawn with.
struct Element {
    std::string name;
    Mode mode;
    std::vector<Vertex> vertices;
    Components components = Components::xy;
    int lineWidth = 1;             // pixels
    std::uint16_t stipple = solid; // one bit per pixel, least significant bit first
};

// The two axes, horizontal first: the frame set-up draws them in one GL_LINES.
const std::vector<Element>& axes();
// The gallery, element by element in the order the program draws it.
const std::vector<Element>& gallery();
// Everything the program draws: the axes, then the gallery.
const std::vector<Element>& scene();

// The element with this name; throws if there is none.
const Element& element(const std::string& name);

// The element's name as a test name: "dotted line, width 1" gives "DottedLineWidth1".
std::string identifier(const std::string& name);

// How the mode makes shapes of the vertices, in GL's order: each piece holds the indices of
// its vertices, one for a point, two for a line segment, three or more for a convex polygon
// (a triangle, a quadrilateral, the whole polygon).
std::vector<std::vector<std::size_t>> pieces(const Element& element);

// A point of the labelled picture of the tour, docs/gallery.png, in scene units (outside the
// view's -1.1 to 1.1 for the margins).
struct LabelPoint {
    double x;
    double y;
};

// Where a label's text goes relative to its reference point: the point is the text's left
// end, its middle or its right end, and always the middle of its capitals' height.
enum class Align { left, centre, right };

// On which side of what it names a label goes.
enum class Side { right, left, below, above, belowRight, belowLeft, aboveRight, aboveLeft };

// The labelled picture names every element by its mode (with the pattern and width of a
// stippled line) and numbers the vertices of every element whose picture shows their order;
// tools/gallery_labels.cpp places all of it by a rule, off the drawing and off each other, each
// beside what it names. An element needs no entry here. An entry adds to the rule: a note after
// the mode's name, the side that the rule tries first for the mode's name, or, where the rule's
// choice will not do, a place chosen by hand.
struct LabelHint {
    std::string element;                     // the element's name
    std::string note;                        // after the mode's name, e.g. "(the E)"; may be empty
    std::optional<Side> side = std::nullopt; // the side of the element that the rule tries first
    // A place chosen by hand for the mode's name, instead of the rule's: the reference point
    // and how the text stands on it.
    std::optional<LabelPoint> textAt = std::nullopt;
    Align align = Align::left;
};

// The hints, one entry at most per element.
const std::vector<LabelHint>& labelHints();

} // namespace expected
