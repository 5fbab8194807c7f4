// The gallery as the tests know it: every element the program must draw, by the name the tests
// report it by, with its mode, its vertices in the order they are sent, how they are sent and its
// line state, typed in from the numbers the program must draw (never read from the program). The
// expected picture, the expected GL calls (harness/calls/expected_calls.h), the labelled picture's
// tool and the tests all read it; docs/changing-the-gallery.md says what adding or changing an
// element takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gallery {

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

// Whether the picture shows the order the mode takes its vertices in: false for GL_LINES,
// GL_POINTS and GL_TRIANGLES, where each piece stands alone. The labelled picture numbers the
// vertices of these modes, and the tour shows their elements vertex by vertex.
bool orderShows(Mode mode);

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
const std::vector<Element>& elements();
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

} // namespace gallery
