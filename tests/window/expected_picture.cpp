// The scene typed in from what the program must draw, and how its batches become pixels:
// GL's rules for points, lines (diamond exit, stipple, width) and filled polygons, as they
// were measured on Mesa's llvmpipe.
#include "expected_picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "scene_mapping.h"

namespace expected {

namespace {

using Pixel = Picture::Pixel;
using Footprint = Picture::Footprint;
using scene_mapping::WindowPoint;

// Closer than this (in pixels) to a pixel's edge, a pixel centre or a diamond's corner, a
// position may fall either way: the program transforms in single precision and the rasteriser
// snaps vertices to a fixed-point grid.
constexpr double roundingMargin = 0.02;

// The two axes, each one segment through the origin.
std::vector<Element> buildAxes()
{
    return {
        {"horizontal axis", Mode::lines, {{-1.0f, 0.0f}, {1.0f, 0.0f}}},
        {"vertical axis", Mode::lines, {{0.0f, -1.0f}, {0.0f, 1.0f}}},
    };
}

// The gallery's batches and their line state, in the order the program draws them.
std::vector<Element> buildGallery()
{
    constexpr std::uint16_t dotted = 0x0101;      // 1 pixel on, 7 off
    constexpr std::uint16_t dashed = 0x00FF;      // 8 on, 8 off
    constexpr std::uint16_t dashDotDash = 0x1C47; // bits 0, 1, 2, 6, 10, 11, 12 on
    constexpr int wide = 5;
    // The stippled lines run from right to left across the upper-left quadrant.
    const auto stippled = [](const char* name, float y, int width, std::uint16_t pattern) {
        return Element{name, Mode::lines, {{-0.1f, y}, {-1.0f, y}}, width, pattern};
    };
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
          {0.1f, 1.0f}}},
        {"triangle", Mode::triangles, {{0.2f, 1.0f}, {0.5f, 1.0f}, {0.35f, 0.6f}}},
        {"triangle strip",
         Mode::triangleStrip,
         {{0.2f, 0.5f}, {0.2f, 0.1f}, {0.4f, 0.3f}, {0.5f, 0.4f}, {0.4f, 0.1f}}},
        {"triangle fan",
         Mode::triangleFan,
         {{0.5f, 0.5f}, {0.5f, 0.7f}, {0.6f, 0.6f}, {0.7f, 0.5f}, {0.6f, 0.4f}}},
        {"quad", Mode::quads, {{-1.0f, -0.2f}, {-0.6f, -0.2f}, {-0.5f, -0.5f}, {-0.8f, -0.75f}}},
        {"quad strip",
         Mode::quadStrip,
         {{-0.1f, -0.1f},
          {-0.3f, -0.1f},
          {-0.124f, -0.4f},
          {-0.27f, -0.3f},
          {-0.35f, -0.6f},
          {-0.4f, -0.5f}}},
        {"pentagon",
         Mode::polygon,
         {{0.1f, -0.25f}, {0.7f, -0.3f}, {1.0f, -0.5f}, {0.6f, -0.8f}, {0.3f, -0.6f}}},
    };
}

int floorOf(double value)
{
    return static_cast<int>(std::floor(value));
}

// Whether a value is, within the rounding margin, a whole number of pixels.
bool nearWhole(double value)
{
    return std::abs(value - std::round(value)) < roundingMargin;
}

WindowPoint toWindow(const Vertex& vertex, const View& view)
{
    return scene_mapping::sceneToWindow(vertex.x, vertex.y, view.offsetX, view.offsetY, view.width,
                                        view.height);
}

// Yes, no, or too close to call.
enum class Answer { yes, no, maybe };

// The range of stipple counts a fragment may have: how many fragments of its line were drawn
// before it. A range, because a fragment too close to call may or may not have been counted.
struct Count {
    int low = 0;
    int high = 0;
};

// Whether the stipple pattern keeps a fragment with a count in the given range.
Answer patternKeeps(std::uint16_t pattern, const Count& count)
{
    bool anyOn = false;
    bool anyOff = false;
    for (int n = count.low; n <= count.high && n < count.low + 16; ++n) {
        const bool on = ((pattern >> (n % 16)) & 1U) != 0;
        anyOn = anyOn || on;
        anyOff = anyOff || !on;
    }
    return anyOn && anyOff ? Answer::maybe : anyOn ? Answer::yes : Answer::no;
}

// Whether a position lies inside a span, outside it, or too close to either end to call.
Answer within(double position, double start, double end)
{
    if (position > start + roundingMargin && position < end - roundingMargin) {
        return Answer::yes;
    }
    if (position < start - roundingMargin || position > end + roundingMargin) {
        return Answer::no;
    }
    return Answer::maybe;
}

// A one-pixel line produces a fragment for each pixel whose diamond (the points less than half
// a pixel from its centre, measured as |dx| + |dy|) it leaves; the pixel holding the end point,
// never left, gets none. Here "along" and "across" are x and y for a line wider than tall, y
// and x otherwise: then each pixel column along the line has one candidate, the pixel across
// from where the line crosses the column's centre, and the line is drawn there if it leaves
// that pixel's diamond between its start and its end.
//
// Where the line passes exactly between two pixels (an axis at the centre of an even-sized
// window), it lies on the lower or left one. A wide line turns each fragment into a run of
// lineWidth pixels across, and the stipple pattern keeps or drops each run whole.
void rasteriseSegment(WindowPoint from, WindowPoint to, const Element& element, Count& stippleCount,
                      Footprint& footprint)
{
    const bool alongX = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
    const double alongStart = alongX ? from.x : from.y;
    const double acrossStart = alongX ? from.y : from.x;
    const double length = std::abs((alongX ? to.x : to.y) - alongStart); // in pixels along
    if (length == 0.0) {
        return; // a line of no length draws nothing
    }
    const int direction = (alongX ? to.x : to.y) > alongStart ? 1 : -1;
    // How far the line moves across for each pixel along: at most 1.
    const double slope = ((alongX ? to.y : to.x) - acrossStart) / length;
    const auto pixel = [alongX](int along, int across) {
        return alongX ? Pixel{along, across} : Pixel{across, along};
    };
    const int halfWidth = (element.lineWidth - 1) / 2;

    // How far from the start the line leaves the diamond of the pixel centred at (alongCentre,
    // acrossCentre). It crosses the pixel's centre line at distance `crossing`, `offset` from
    // the centre; a distance d further on, it is d along and |offset + slope d| across from
    // the centre, and it leaves where those add up to half a pixel.
    const auto leavesAt = [&](double alongCentre, double acrossCentre) {
        const double crossing = (alongCentre - alongStart) * direction;
        const double offset = acrossStart + slope * crossing - acrossCentre;
        double d = (0.5 - offset) / (1.0 + slope); // leaving on the side offset is on
        if (1.0 + slope <= 0.0 || offset + slope * d < 0.0) {
            d = (0.5 + offset) / (1.0 - slope); // leaving on the other side
        }
        return crossing + d;
    };

    const int first = floorOf(alongStart) - direction;
    const int last = floorOf(alongStart + direction * length) + direction;
    for (int along = first; along != last + direction; along += direction) {
        const double alongCentre = along + 0.5;
        const double across = acrossStart + slope * (alongCentre - alongStart) * direction;
        // The pixel across, or the two that the line passes too close between to call.
        int candidates[2] = {floorOf(across), 0};
        int candidateCount = 1;
        if (across == std::round(across)) {
            candidates[0] = static_cast<int>(across) - 1;
        } else if (nearWhole(across)) {
            candidates[0] = static_cast<int>(std::round(across)) - 1;
            candidates[1] = candidates[0] + 1;
            candidateCount = 2;
        }
        Answer produced[2] = {Answer::no, Answer::no};
        for (int i = 0; i < candidateCount; ++i) {
            produced[i] = within(leavesAt(alongCentre, candidates[i] + 0.5), 0.0, length);
        }
        const Answer kept = patternKeeps(element.stipple, stippleCount);
        const bool sure = candidateCount == 1 && produced[0] == Answer::yes && kept == Answer::yes;
        for (int i = 0; i < candidateCount; ++i) {
            if (produced[i] != Answer::no && kept != Answer::no) {
                for (int run = candidates[i] - halfWidth; run <= candidates[i] + halfWidth; ++run) {
                    (sure ? footprint.drawn : footprint.unsure).push_back(pixel(along, run));
                }
            }
        }
        // The stipple counter counts the fragments, kept or dropped by the pattern: this one
        // surely if every candidate is produced, perhaps if any may be.
        const bool countedSurely =
            produced[0] == Answer::yes && (candidateCount == 1 || produced[1] == Answer::yes);
        const bool countedPerhaps = produced[0] != Answer::no || produced[1] != Answer::no;
        stippleCount.low += countedSurely ? 1 : 0;
        stippleCount.high += countedPerhaps ? 1 : 0;
    }
}

// A convex polygon fills the pixels whose centres it contains, whatever its winding. GL draws
// quadrilaterals and polygons correctly only when they are convex, and the gallery's are.
void fillConvex(const std::vector<WindowPoint>& corners, const View& view, Footprint& footprint)
{
    double twiceArea = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const WindowPoint& a = corners[i];
        const WindowPoint& b = corners[(i + 1) % corners.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (std::abs(twiceArea) < 1e-6) {
        return; // corners on one line, as in the triangle strip's second triangle: no area
    }
    const double winding = twiceArea > 0.0 ? 1.0 : -1.0;
    // The distance of a point inside from each edge's line, negative outside it.
    const auto depth = [&](double x, double y) {
        double least = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < corners.size(); ++i) {
            const WindowPoint& a = corners[i];
            const WindowPoint& b = corners[(i + 1) % corners.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double inside = winding * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x));
            least = std::min(least, inside / length);
        }
        return least;
    };
    double left = corners[0].x;
    double right = corners[0].x;
    double bottom = corners[0].y;
    double top = corners[0].y;
    for (const WindowPoint& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y);
        top = std::max(top, corner.y);
    }
    for (int row = std::max(0, floorOf(bottom) - 1);
         row <= std::min(view.height - 1, floorOf(top) + 1); ++row) {
        for (int column = std::max(0, floorOf(left) - 1);
             column <= std::min(view.width - 1, floorOf(right) + 1); ++column) {
            const double inside = depth(column + 0.5, row + 0.5);
            if (inside > roundingMargin) {
                footprint.drawn.push_back({column, row});
            } else if (inside >= -roundingMargin) {
                footprint.unsure.push_back({column, row});
            }
        }
    }
}

// How a mode groups the vertices: the segments of the line modes, the convex pieces of the
// filled ones, in GL's order.
std::vector<std::vector<size_t>> groups(const Element& element)
{
    const size_t n = element.vertices.size();
    std::vector<std::vector<size_t>> result;
    switch (element.mode) {
    case Mode::lines:
        for (size_t i = 0; i + 1 < n; i += 2) {
            result.push_back({i, i + 1});
        }
        break;
    case Mode::lineStrip:
    case Mode::lineLoop:
        for (size_t i = 0; i + 1 < n; ++i) {
            result.push_back({i, i + 1});
        }
        if (element.mode == Mode::lineLoop) {
            result.push_back({n - 1, 0}); // the loop's closing edge
        }
        break;
    case Mode::points:
        for (size_t i = 0; i < n; ++i) {
            result.push_back({i});
        }
        break;
    case Mode::triangles:
        for (size_t i = 0; i + 2 < n; i += 3) {
            result.push_back({i, i + 1, i + 2});
        }
        break;
    case Mode::triangleStrip:
        for (size_t i = 0; i + 2 < n; ++i) {
            result.push_back({i, i + 1, i + 2}); // each vertex with the two before it
        }
        break;
    case Mode::triangleFan:
        for (size_t i = 1; i + 1 < n; ++i) {
            result.push_back({0, i, i + 1}); // every triangle shares the first vertex
        }
        break;
    case Mode::quads:
        for (size_t i = 0; i + 3 < n; i += 4) {
            result.push_back({i, i + 1, i + 2, i + 3});
        }
        break;
    case Mode::quadStrip:
        // Pairs of vertices are the rungs of a ladder: the quad of rungs (1, 2) and (3, 4)
        // goes round 1, 2, 4, 3.
        for (size_t i = 0; i + 3 < n; i += 2) {
            result.push_back({i, i + 1, i + 3, i + 2});
        }
        break;
    case Mode::polygon: {
        std::vector<size_t> all(n);
        for (size_t i = 0; i < n; ++i) {
            all[i] = i;
        }
        result.push_back(all);
        break;
    }
    }
    return result;
}

Footprint rasterise(const Element& element, const View& view)
{
    Footprint footprint;
    Count stippleCount;
    for (const std::vector<size_t>& group : groups(element)) {
        std::vector<WindowPoint> corners;
        for (const size_t i : group) {
            corners.push_back(toWindow(element.vertices[i], view));
        }
        if (element.mode == Mode::points) {
            // A one-pixel point lights the pixel that holds it.
            for (const WindowPoint& point : corners) {
                if (nearWhole(point.x) || nearWhole(point.y)) {
                    for (const int column : {floorOf(point.x - 0.5), floorOf(point.x + 0.5)}) {
                        for (const int row : {floorOf(point.y - 0.5), floorOf(point.y + 0.5)}) {
                            footprint.unsure.push_back({column, row});
                        }
                    }
                } else {
                    footprint.drawn.push_back({floorOf(point.x), floorOf(point.y)});
                }
            }
        } else if (corners.size() == 2) {
            if (element.mode == Mode::lines) {
                stippleCount = Count{}; // the stipple restarts at each separate segment
            }
            rasteriseSegment(corners[0], corners[1], element, stippleCount, footprint);
        } else {
            fillConvex(corners, view, footprint);
        }
    }
    return footprint;
}

} // namespace

const std::vector<Element>& axes()
{
    static const std::vector<Element> elements = buildAxes();
    return elements;
}

const std::vector<Element>& gallery()
{
    static const std::vector<Element> elements = buildGallery();
    return elements;
}

const std::vector<Element>& scene()
{
    static const std::vector<Element> elements = [] {
        std::vector<Element> all = axes();
        all.insert(all.end(), gallery().begin(), gallery().end());
        return all;
    }();
    return elements;
}

const Element& element(const std::string& name)
{
    for (const Element& each : scene()) {
        if (each.name == name) {
            return each;
        }
    }
    throw std::invalid_argument("no element named " + name);
}

std::string identifier(const std::string& name)
{
    std::string result;
    bool startOfWord = true;
    for (const char c : name) {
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

float stepsOf(int n)
{
    float offset = 0.0f;
    for (int i = 0; i < std::abs(n); ++i) {
        offset = n > 0 ? offset + scene_mapping::panStep : offset - scene_mapping::panStep;
    }
    return offset;
}

Picture::Picture(const View& view)
    : view_(view),
      pixels_(static_cast<size_t>(view.width) * static_cast<size_t>(view.height), Expect::black),
      drawnBy_(pixels_.size(), -1)
{
    const auto inside = [&](const Pixel& pixel) {
        return pixel.column >= 0 && pixel.column < view.width && pixel.row >= 0 &&
               pixel.row < view.height;
    };
    for (const Element& each : scene()) {
        footprints_.push_back(rasterise(each, view));
    }
    for (const Footprint& footprint : footprints_) {
        for (const Pixel& pixel : footprint.unsure) {
            if (inside(pixel) && pixels_[index(pixel.column, pixel.row)] == Expect::black) {
                pixels_[index(pixel.column, pixel.row)] = Expect::either;
            }
        }
    }
    for (size_t e = 0; e < footprints_.size(); ++e) {
        for (const Pixel& pixel : footprints_[e].drawn) {
            if (inside(pixel)) {
                pixels_[index(pixel.column, pixel.row)] = Expect::white;
                if (drawnBy_[index(pixel.column, pixel.row)] < 0) {
                    drawnBy_[index(pixel.column, pixel.row)] = static_cast<int>(e);
                }
            }
        }
    }
}

size_t Picture::index(int column, int row) const
{
    return static_cast<size_t>(row) * static_cast<size_t>(view_.width) +
           static_cast<size_t>(column);
}

Expect Picture::at(int column, int row) const
{
    if (column < 0 || column >= view_.width || row < 0 || row >= view_.height) {
        return Expect::either;
    }
    return pixels_[index(column, row)];
}

std::vector<harness::Probe> Picture::everyPixel() const
{
    std::vector<harness::Probe> probes;
    for (int row = 0; row < view_.height; ++row) {
        for (int column = 0; column < view_.width; ++column) {
            const Expect expect = at(column, row);
            if (expect == Expect::white) {
                probes.push_back({scene()[static_cast<size_t>(drawnBy_[index(column, row)])].name,
                                  column, row, harness::white});
            } else if (expect == Expect::black) {
                probes.push_back({"background", column, row, harness::black});
            }
        }
    }
    return probes;
}

std::vector<harness::Probe> Picture::around(const std::string& elementName, int margin) const
{
    size_t e = 0;
    while (e < scene().size() && scene()[e].name != elementName) {
        ++e;
    }
    if (e == scene().size()) {
        throw std::invalid_argument("no element named " + elementName);
    }
    const Footprint& footprint = footprints_[e];
    std::vector<harness::Probe> probes;
    int left = view_.width;
    int right = -1;
    int bottom = view_.height;
    int top = -1;
    for (const std::vector<Pixel>* pixels : {&footprint.drawn, &footprint.unsure}) {
        for (const Pixel& pixel : *pixels) {
            left = std::min(left, pixel.column);
            right = std::max(right, pixel.column);
            bottom = std::min(bottom, pixel.row);
            top = std::max(top, pixel.row);
        }
    }
    for (const Pixel& pixel : footprint.drawn) {
        if (at(pixel.column, pixel.row) == Expect::white) {
            probes.push_back({elementName, pixel.column, pixel.row, harness::white});
        }
    }
    for (int row = bottom - margin; row <= top + margin; ++row) {
        for (int column = left - margin; column <= right + margin; ++column) {
            if (at(column, row) == Expect::black) {
                probes.push_back({"nothing, near the " + elementName, column, row, harness::black});
            }
        }
    }
    return probes;
}

} // namespace expected
