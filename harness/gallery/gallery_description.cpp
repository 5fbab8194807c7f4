// The gallery's elements typed in from the numbers the program must draw, and how each mode
// makes shapes of its vertices.
#include "gallery_description.h"

#include <cctype>
#include <stdexcept>

namespace gallery {

namespace {

// The vertices and line state are written out in two builders, and axes(), elements() and scene()
// each build their list on the first call and return that same list afterwards. scene() holds
// copies of the other two lists, and element() searches it, so what element() returns is an entry
// of scene(). glName(), orderShows() and pieces() depend on the mode alone or on the mode and the
// vertices, so a new mode has to be considered in all three.
constexpr Components xyz = Components::xyz;

// The two axes, each one segment through the origin, sent with z = 0.
std::vector<Element> buildAxes()
{
    // Width and stipple are left out, so both axes take Element's defaults: width 1 and a solid
    // line.
    return {
        {"horizontal axis", Mode::lines, {{-1.0f, 0.0f}, {1.0f, 0.0f}}, xyz},
        {"vertical axis", Mode::lines, {{0.0f, -1.0f}, {0.0f, 1.0f}}, xyz},
    };
}

// The gallery's elements and their line state, in the order the program draws them. The lines
// send two components a vertex, everything from the points on three (z = 0).
std::vector<Element> buildGallery()
{
    constexpr std::uint16_t dotted = 0x0101;      // 1 pixel on, 7 off
    constexpr std::uint16_t dashed = 0x00FF;      // 8 on, 8 off
    // Read from the lowest bit up, the pattern is 3 on, 3 off, 1 on, 3 off, 3 on, 3 off, which
    // fills the 16 bits.
    constexpr std::uint16_t dashDotDash = 0x1C47; // bits 0, 1, 2, 6, 10, 11, 12 on
    constexpr int wide = 5;
    // The stippled lines run from right to left across the upper-left quadrant.
    const auto stippled = [](const char* name, float y, int width, std::uint16_t pattern) {
        // OpenGL starts the pattern at a segment's first vertex, so bit 0 falls at the right end,
        // x = -0.1. Swapping the two vertices would start it at the left and light other pixels.
        return Element{name, Mode::lines, {{-0.1f, y}, {-1.0f, y}}, Components::xy, width, pattern};
    };
    // The order here is the order that elements() and scene() hand out. Entries that stop after
    // their vertices are sent as x and y only, with width 1 and no stipple.
    return {
        stippled("dotted line, width 1", 1.0f, 1, dotted),
        stippled("dashed line, width 1", 0.9f, 1, dashed),
        stippled("dash-dot-dash line, width 1", 0.8f, 1, dashDotDash),
        stippled("dotted line, width 5", 0.7f, wide, dotted),
        stippled("dashed line, width 5", 0.6f, wide, dashed),
        stippled("dash-dot-dash line, width 5", 0.5f, wide, dashDotDash),
        {"letter E",
         Mode::lines,
         {{-1.0f, 0.4f},
          {-1.0f, 0.1f},
          {-1.0f, 0.4f},
          {-0.8f, 0.4f},
          {-1.0f, 0.25f},
          {-0.8f, 0.25f},
          {-1.0f, 0.1f},
          {-0.8f, 0.1f}}},
        {"line strip",
         Mode::lineStrip,
         {{-0.6f, 0.3f}, {-0.3f, 0.2f}, {-0.65f, 0.2f}, {-0.4f, 0.05f}}},
        {"line loop",
         Mode::lineLoop,
         {{-0.65f, 0.45f}, {-0.1f, 0.4f}, {-0.1f, 0.1f}, {-0.4f, 0.4f}}},
        {"ten points",
         Mode::points,
         {{0.1f, 0.1f},
          {0.1f, 0.2f},
          {0.1f, 0.3f},
          {0.1f, 0.4f},
          {0.1f, 0.5f},
          {0.1f, 0.6f},
          {0.1f, 0.7f},
          {0.1f, 0.8f},
          {0.1f, 0.9f},
          {0.1f, 1.0f}},
         xyz},
        {"triangle", Mode::triangles, {{0.2f, 1.0f}, {0.5f, 1.0f}, {0.35f, 0.6f}}, xyz},
        {"triangle strip",
         Mode::triangleStrip,
         {{0.2f, 0.5f}, {0.2f, 0.1f}, {0.4f, 0.3f}, {0.5f, 0.4f}, {0.4f, 0.1f}},
         xyz},
        {"triangle fan",
         Mode::triangleFan,
         {{0.5f, 0.5f}, {0.5f, 0.7f}, {0.6f, 0.6f}, {0.7f, 0.5f}, {0.6f, 0.4f}},
         xyz},
        {"quad",
         Mode::quads,
         {{-1.0f, -0.2f}, {-0.6f, -0.2f}, {-0.5f, -0.5f}, {-0.8f, -0.75f}},
         xyz},
        {"quad strip",
         Mode::quadStrip,
         {{-0.1f, -0.1f},
          {-0.3f, -0.1f},
          {-0.124f, -0.4f},
          {-0.27f, -0.3f},
          {-0.35f, -0.6f},
          {-0.4f, -0.5f}},
         xyz},
        {"pentagon",
         Mode::polygon,
         {{0.1f, -0.25f}, {0.7f, -0.3f}, {1.0f, -0.5f}, {0.6f, -0.8f}, {0.3f, -0.6f}},
         xyz},
    };
}

} // namespace

std::string glName(Mode mode)
{
    switch (mode) {
    case Mode::lines: return "GL_LINES";
    case Mode::lineStrip: return "GL_LINE_STRIP";
    case Mode::lineLoop: return "GL_LINE_LOOP";
    case Mode::points: return "GL_POINTS";
    case Mode::triangles: return "GL_TRIANGLES";
    case Mode::triangleStrip: return "GL_TRIANGLE_STRIP";
    case Mode::triangleFan: return "GL_TRIANGLE_FAN";
    case Mode::quads: return "GL_QUADS";
    case Mode::quadStrip: return "GL_QUAD_STRIP";
    case Mode::polygon: return "GL_POLYGON";
    }
    // The switch has no default, so a compiler that checks enum switches can name a mode left out
    // of it. Only a value that is none of the enumerators gets here.
    return "?";
}

// Any mode not listed counts as showing its order. GL_QUADS does, because the same four corners in
// another order can make an outline that crosses itself.
bool orderShows(Mode mode)
{
    return mode != Mode::lines && mode != Mode::points && mode != Mode::triangles;
}

// A static inside the function is built on first use, so the list is ready even for a caller that
// runs during another file's static initialisation. The reference stays valid until the program's
// statics are destroyed.
const std::vector<Element>& axes()
{
    static const std::vector<Element> elements = buildAxes();
    return elements;
}

const std::vector<Element>& elements()
{
    static const std::vector<Element> gallery = buildGallery();
    return gallery;
}

const std::vector<Element>& scene()
{
    // The lambda runs once and calls axes() and elements() itself, so no order of calls is needed.
    // The entries are copies: compare elements by name, not by address, across the lists.
    static const std::vector<Element> everything = [] {
        std::vector<Element> all = axes();
        all.insert(all.end(), elements().begin(), elements().end());
        return all;
    }();
    return everything;
}

// The name must match exactly, case and punctuation included, and the first match wins, so a
// second element with the same name could not be reached.
const Element& element(const std::string& name)
{
    for (const Element& each : scene()) {
        if (each.name == name) {
            return each;
        }
    }
    throw std::invalid_argument("no element named " + name);
}

// Anything but a letter or digit is dropped and makes the next letter a capital: "dash-dot-dash
// line, width 5" gives "DashDotDashLineWidth5". Names that differ only in punctuation come out the
// same, so they would clash as test names.
std::string identifier(const std::string& name)
{
    std::string result;
    bool startOfWord = true;
    for (const char c : name) {
        // The cast is needed because isalnum and toupper are undefined for a negative char other
        // than EOF.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            result +=
                startOfWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            startOfWord = false;
        } else {
            startOfWord = true;
        }
    }
    return result;
}

// The loops test i + 1 < n and the like instead of i < n - 1: n is unsigned, so the subtraction
// would wrap round to a huge number for an empty element.
std::vector<std::vector<std::size_t>> pieces(const Element& element)
{
    const std::size_t n = element.vertices.size();
    std::vector<std::vector<std::size_t>> result;
    switch (element.mode) {
    case Mode::lines:
        // Vertices are used up in pairs, so the letter E's eight give four segments; an odd one at
        // the end is left out.
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            result.push_back({i, i + 1});
        }
        break;
    case Mode::lineStrip:
    case Mode::lineLoop:
        // Four vertices give 0-1, 1-2 and 2-3, and a loop then adds 3-0.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            result.push_back({i, i + 1});
        }
        if (element.mode == Mode::lineLoop) {
            result.push_back({n - 1, 0}); // the loop's closing edge
        }
        break;
    case Mode::points:
        for (std::size_t i = 0; i < n; ++i) {
            result.push_back({i});
        }
        break;
    case Mode::triangles:
        for (std::size_t i = 0; i + 2 < n; i += 3) {
            result.push_back({i, i + 1, i + 2});
        }
        break;
    case Mode::triangleStrip:
        // The step is one vertex, so five vertices give three triangles: 0, 1, 2, then 1, 2, 3,
        // then 2, 3, 4.
        for (std::size_t i = 0; i + 2 < n; ++i) {
            result.push_back({i, i + 1, i + 2}); // each vertex with the two before it
        }
        break;
    case Mode::triangleFan:
        // Starts at 1 because vertex 0 is the hub: five vertices give 0, 1, 2, then 0, 2, 3, then
        // 0, 3, 4.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            result.push_back({0, i, i + 1}); // every triangle shares the first vertex
        }
        break;
    case Mode::quads:
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            result.push_back({i, i + 1, i + 2, i + 3});
        }
        break;
    case Mode::quadStrip:
        // Pairs of vertices are the rungs of a ladder: the quad of rungs (1, 2) and (3, 4)
        // goes round 1, 2, 4, 3.
        for (std::size_t i = 0; i + 3 < n; i += 2) {
            // The step of two makes neighbours share a rung: six vertices give 0, 1, 3, 2 and 2,
            // 3, 5, 4, with the edge between 2 and 3 in both.
            result.push_back({i, i + 1, i + 3, i + 2});
        }
        break;
    case Mode::polygon: {
        // The polygon stays one piece with its vertices in the order sent, not cut into triangles.
        std::vector<std::size_t> all(n);
        for (std::size_t i = 0; i < n; ++i) {
            all[i] = i;
        }
        result.push_back(all);
        break;
    }
    }
    return result;
}

} // namespace gallery
