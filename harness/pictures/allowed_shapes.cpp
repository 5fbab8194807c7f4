// How the scene's elements (gallery_description.h) become pixels by GL's rasterisation rules
// for points, lines (diamond exit, stipple, width) and filled polygons, with every choice those
// rules leave to the implementation. The rules followed, and where Mesa's two software rasterisers
// choose differently, are in docs/expected-picture.md.
#include "allowed_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "scene_mapping.h"

namespace expected {

using gallery::Element;
using gallery::Mode;
using gallery::pieces;
using gallery::scene;
using gallery::solid;
using gallery::Vertex;

namespace {

using scene_mapping::WindowPoint;

// Closer than this (in pixels) to a pixel's edge, a pixel centre or a diamond's corner, a
// position may fall either way: the program transforms in single precision and the rasteriser
// snaps vertices to a fixed-point grid.
constexpr double roundingMargin = 0.02;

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

// How a segment may be drawn. The diamond-exit rule comes first: a one-pixel line produces a
// fragment for each pixel whose diamond (the points less than half a pixel from its centre,
// measured as |dx| + |dy|) it leaves; the pixel holding the end point, never left, gets none.
// Here "along" and "across" are x and y for a line wider than tall, y and x otherwise: then
// each pixel column along the line has one candidate, the pixel across from where the line
// crosses the column's centre, and the line is drawn there if it leaves that pixel's diamond
// between its start and its end.
//
// GL then lets an implementation depart from the diamond-exit rule within limits, which every
// station's choices and the segment's counts below spell out:
// - each fragment may lie one pixel across from the diamond-exit one (GL's first line rule);
// - the number of fragments may differ by one (the second): an end pixel more or less;
// - an x-major line has one fragment per column, a y-major one one per row (the third);
// - two segments joined end to start in the same direction neither overlap nor leave a gap
//   (the fourth), checked where the outcome is read from the frame.
// A line exactly on the edge between two rows (or columns), as an axis is at the centre of an
// even-sized window, crosses no diamond's inside: it lies wholly in one of the two, the same
// one along its whole length. A line nearer an edge than the rounding margin is taken as on it.
//
// A wide line (GL's wide-line rule) is the one-pixel line moved (width - 1) / 2 pixels down
// (left, for a y-major line), each of its fragments made a run of width pixels up (right): its
// width in consecutive rows around its position. The stipple pattern keeps or drops each run
// whole, counting from the first fragment drawn.
//
// Where a line from `from` to `to` is inside the window, grown by `margin` on every side: from
// the fraction of the way where it enters to the one where it leaves (0 and 1 when it stays
// inside; enters >= leaves when it never comes in).
struct Crossing {
    double enters = 0.0;
    double leaves = 1.0;
};

Crossing windowCrossing(WindowPoint from, WindowPoint to, const View& view, double margin)
{
    Crossing crossing;
    const auto clip = [&](double start, double change, double limit) {
        const double low = -margin;
        const double high = limit + margin;
        for (const double edge : {low, high}) {
            if (change == 0.0 && (start < low || start > high)) {
                crossing.enters = 1.0; // parallel to the edge, outside the window
                crossing.leaves = 0.0;
            } else if (change != 0.0) {
                const double t = (edge - start) / change;
                // Coming in across the low edge moves up, across the high edge down.
                if (edge == low ? change > 0.0 : change < 0.0) {
                    crossing.enters = std::max(crossing.enters, t);
                } else {
                    crossing.leaves = std::min(crossing.leaves, t);
                }
            }
        }
    };
    clip(from.x, to.x - from.x, view.width);
    clip(from.y, to.y - from.y, view.height);
    return crossing;
}

// A line that leaves the window is clipped where it crosses the window's edge: that point is
// an end of what is left, and the pixel there is an end pixel, which may or may not be lit.
// Beyond that pixel the clipped-away part draws nothing, not even a pixel across from the
// diamond-exit one. The stipple pattern counts from `from` (see shapeOf for a line whose start
// is clipped away).
Segment lineSegment(WindowPoint from, WindowPoint to, bool alongX, const Element& element,
                    const View& view)
{
    // Where the line crosses the window's edges, as fractions of the way from `from` to `to`.
    // A line along an edge, within the rounding margin, counts as inside, and may be clipped
    // away whole.
    const auto [enters, leaves] = windowCrossing(from, to, view, roundingMargin);
    if (enters >= leaves) {
        return {}; // wholly outside the window: clipped away
    }
    const Crossing surelyInside = windowCrossing(from, to, view, -roundingMargin);

    Segment segment;
    segment.alongX = alongX;
    segment.width = element.lineWidth;
    segment.stipple = element.stipple;
    segment.mayBeClippedAway = surelyInside.enters >= surelyInside.leaves;
    const double shift = (element.lineWidth - 1) / 2.0;
    (segment.alongX ? from.y : from.x) -= shift;
    (segment.alongX ? to.y : to.x) -= shift;

    const double alongStart = alongX ? from.x : from.y;
    const double acrossStart = alongX ? from.y : from.x;
    const double length = std::abs((alongX ? to.x : to.y) - alongStart); // in pixels along
    if (length == 0.0) {
        return segment; // a line of no length draws nothing
    }
    const int direction = (alongX ? to.x : to.y) > alongStart ? 1 : -1;
    segment.direction = direction;
    // How far the line moves across for each pixel along: at most 1.
    const double slope = ((alongX ? to.y : to.x) - acrossStart) / length;
    segment.straight = slope == 0.0;
    // The clipped ends, as positions along, if the window's edge cuts the line.
    std::vector<double> clippedAt;
    if (enters > 0.0) {
        clippedAt.push_back(alongStart + direction * length * enters);
    }
    if (leaves < 1.0) {
        clippedAt.push_back(alongStart + direction * length * leaves);
    }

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

    // Two stations beyond each end, so that one more fragment at either end has a place.
    std::vector<Station> stations;
    std::vector<Answer> produced;
    const int first = floorOf(alongStart) - 2 * direction;
    const int last = floorOf(alongStart + direction * length) + 2 * direction;
    for (int along = first; along != last + direction; along += direction) {
        const double alongCentre = along + 0.5;
        const double across = acrossStart + slope * (alongCentre - alongStart) * direction;
        Station station{along, false, floorOf(across), floorOf(across), {}};
        for (const double end : clippedAt) {
            station.clippedEnd = station.clippedEnd || std::abs(alongCentre - end) <= 1.0;
        }
        const double distance = (alongCentre - alongStart) * direction;
        station.clippedAway = distance < length * enters - 1.0 || distance > length * leaves + 1.0;
        if (nearWhole(across)) {
            // On the edge between two pixels: either one.
            station.diamondLow = static_cast<int>(std::round(across)) - 1;
            station.diamondHigh = station.diamondLow + 1;
            station.choices = {station.diamondLow, station.diamondHigh};
        } else {
            // The diamond-exit pixel, or one pixel across from it.
            station.choices = {station.diamondLow - 1, station.diamondLow, station.diamondLow + 1};
        }
        const Answer low = within(leavesAt(alongCentre, station.diamondLow + 0.5), 0.0, length);
        const Answer high = within(leavesAt(alongCentre, station.diamondHigh + 0.5), 0.0, length);
        produced.push_back(low == high ? low : Answer::maybe);
        station.diamondExitDraws = produced.back() == Answer::yes;
        stations.push_back(station);
    }

    // The first and last stations the diamond-exit rule draws, surely or perhaps.
    const int count = static_cast<int>(produced.size());
    int firstPerhaps = 0;
    while (firstPerhaps < count && produced[static_cast<size_t>(firstPerhaps)] == Answer::no) {
        ++firstPerhaps;
    }
    if (firstPerhaps == count) {
        return segment; // too short to leave any diamond
    }
    int lastPerhaps = count - 1;
    while (produced[static_cast<size_t>(lastPerhaps)] == Answer::no) {
        --lastPerhaps;
    }
    int firstSurely = firstPerhaps;
    while (firstSurely < lastPerhaps && produced[static_cast<size_t>(firstSurely)] != Answer::yes) {
        ++firstSurely;
    }
    int lastSurely = lastPerhaps;
    while (lastSurely > firstSurely && produced[static_cast<size_t>(lastSurely)] != Answer::yes) {
        --lastSurely;
    }
    // Keep one station beyond each end: an end pixel more (or, by the same rule, one less).
    const int keptFrom = firstPerhaps - 1;
    segment.stations.assign(stations.begin() + keptFrom, stations.begin() + lastPerhaps + 2);
    segment.firstLow = static_cast<size_t>(firstPerhaps - 1 - keptFrom);
    segment.firstHigh = static_cast<size_t>(firstSurely + 1 - keptFrom);
    segment.lastLow = static_cast<size_t>(lastSurely - 1 - keptFrom);
    segment.lastHigh = static_cast<size_t>(lastPerhaps + 1 - keptFrom);
    // The diamond-exit count, with one fragment more or less (GL's second line rule).
    const int surelyDrawn = lastSurely - firstSurely + 1;
    const int perhapsDrawn = lastPerhaps - firstPerhaps + 1;
    segment.fewest = static_cast<size_t>(surelyDrawn) - 1;
    segment.most = static_cast<size_t>(perhapsDrawn) + 1;
    return segment;
}

// An edge of a filled piece, by the indices of its two vertices in the element, lower first.
using Edge = std::pair<size_t, size_t>;

Edge edgeBetween(size_t a, size_t b)
{
    return {std::min(a, b), std::max(a, b)};
}

// A filled piece's pixels: those whose centres lie inside it, and those whose centres lie on its
// outline (closer to it than the rounding margin), with the edges they lie on.
struct FilledPiece {
    struct OnOutline {
        Pixel pixel;
        std::vector<Edge> edges;
    };
    bool hasArea = false;
    std::vector<Edge> edges;
    std::vector<Pixel> inside;
    std::vector<OnOutline> onOutline;
};

// A convex polygon fills the pixels whose centres it contains, whatever its winding; a centre on
// its outline may go either way. GL draws quadrilaterals and polygons correctly only when they
// are convex, and the gallery's are. The corners are those of the element's vertices `indices`.
FilledPiece fillConvex(const std::vector<WindowPoint>& corners, const std::vector<size_t>& indices,
                       const View& view)
{
    FilledPiece piece;
    double twiceArea = 0.0;
    double longestEdge = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const WindowPoint& a = corners[i];
        const WindowPoint& b = corners[(i + 1) % corners.size()];
        twiceArea += a.x * b.y - b.x * a.y;
        longestEdge = std::max(longestEdge, std::hypot(b.x - a.x, b.y - a.y));
        piece.edges.push_back(edgeBetween(indices[i], indices[(i + 1) % indices.size()]));
    }
    // Corners on one line, as in the triangle strip's second triangle, make no area: thinner
    // than the rounding margin, a sliver that single-precision arithmetic leaves of them is
    // nothing the rasteriser's fixed-point grid keeps.
    if (longestEdge == 0.0 || std::abs(twiceArea) / longestEdge < roundingMargin) {
        return piece;
    }
    piece.hasArea = true;
    const double winding = twiceArea > 0.0 ? 1.0 : -1.0;
    // The distance of a point inside from an edge's line, negative outside it.
    const auto depth = [&](size_t edge, double x, double y) {
        const WindowPoint& a = corners[edge];
        const WindowPoint& b = corners[(edge + 1) % corners.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        return winding * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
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
            double least = std::numeric_limits<double>::infinity();
            std::vector<Edge> near;
            for (size_t edge = 0; edge < corners.size(); ++edge) {
                const double inside = depth(edge, column + 0.5, row + 0.5);
                least = std::min(least, inside);
                if (std::abs(inside) <= roundingMargin) {
                    near.push_back(piece.edges[edge]);
                }
            }
            if (least > roundingMargin) {
                piece.inside.push_back({column, row});
            } else if (least >= -roundingMargin) {
                piece.onOutline.push_back({{column, row}, near});
            }
        }
    }
    return piece;
}

// The pixels of an element's filled pieces. Where a centre lies on a piece's outline, GL lets
// the implementation draw the pixel or not, but for one rule: where two polygons of one batch
// share an edge (the triangles of a fan or a strip, the quadrilaterals of a quad strip), a
// fragment whose centre lies on that edge is produced by exactly one of them. Either one is
// allowed, neither is not: the pixel is drawn, so that the two leave no crack between them. A
// centre that also lies on an edge not shared (at the end of a shared one) keeps its choice.
// (A quadrilateral or polygon is one piece here; how a driver splits it into triangles is its
// own affair, and the rule holds for the edges inside it all the same: they are not outline.)
void fillPieces(const std::vector<FilledPiece>& pieces, Footprint& footprint)
{
    const auto sharedWithAnother = [&](size_t self, const Edge& edge) {
        for (size_t other = 0; other < pieces.size(); ++other) {
            if (other != self && pieces[other].hasArea &&
                std::find(pieces[other].edges.begin(), pieces[other].edges.end(), edge) !=
                    pieces[other].edges.end()) {
                return true;
            }
        }
        return false;
    };
    for (size_t p = 0; p < pieces.size(); ++p) {
        const FilledPiece& piece = pieces[p];
        footprint.drawn.insert(footprint.drawn.end(), piece.inside.begin(), piece.inside.end());
        for (const FilledPiece::OnOutline& each : piece.onOutline) {
            const bool onSharedEdgeOnly =
                std::all_of(each.edges.begin(), each.edges.end(),
                            [&](const Edge& edge) { return sharedWithAnother(p, edge); });
            (onSharedEdgeOnly ? footprint.drawn : footprint.unsure).push_back(each.pixel);
        }
    }
}

} // namespace

// Whether the stipple pattern keeps the fragment counted n from the first one of its segment.
bool patternKeeps(std::uint16_t pattern, int n)
{
    return ((pattern >> (n % 16)) & 1U) != 0;
}

float stepsOf(int n)
{
    float offset = 0.0f;
    for (int i = 0; i < std::abs(n); ++i) {
        offset = n > 0 ? offset + scene_mapping::panStep : offset - scene_mapping::panStep;
    }
    return offset;
}

// Everything an element may draw in the view.
Shape shapeOf(const Element& element, const View& view)
{
    if (element.stipple != solid && element.mode != Mode::lines) {
        // The stipple count runs on across a strip's joints, which the segments here, counted
        // each from its own first fragment, do not follow; the program stipples only lines.
        throw std::logic_error(element.name + ": a stippled strip or loop is not modelled");
    }
    Shape shape;
    std::vector<FilledPiece> filled;
    for (const std::vector<size_t>& group : pieces(element)) {
        std::vector<WindowPoint> corners;
        for (const size_t i : group) {
            corners.push_back(toWindow(element.vertices[i], view));
        }
        if (corners.size() == 1) {
            // A one-pixel point lights the pixel that holds it; on a pixel's edge, either side.
            const WindowPoint point = corners.front();
            if (nearWhole(point.x) || nearWhole(point.y)) {
                for (const int column : {floorOf(point.x - 0.5), floorOf(point.x + 0.5)}) {
                    for (const int row : {floorOf(point.y - 0.5), floorOf(point.y + 0.5)}) {
                        shape.fixed.unsure.push_back({column, row});
                    }
                }
            } else {
                shape.fixed.drawn.push_back({floorOf(point.x), floorOf(point.y)});
            }
        } else if (corners.size() == 2) {
            // A line wider than tall is x-major (GL's rule for which way a line is stepped);
            // at 45 degrees, within the rounding margin, either.
            const double wide = std::abs(corners[1].x - corners[0].x);
            const double tall = std::abs(corners[1].y - corners[0].y);
            // A stippled line whose first vertex lies outside the window: clipping gives what
            // is left a new first vertex where it enters, and GL starts the stipple count at a
            // segment's first fragment; an implementation may count from there (softpipe
            // does) or, as if unclipped, from the vertex the program gave (llvmpipe does).
            std::vector<WindowPoint> starts{corners[0]};
            const Crossing crossing = windowCrossing(corners[0], corners[1], view, roundingMargin);
            if (element.stipple != solid && crossing.enters > 0.0 &&
                crossing.enters < crossing.leaves) {
                starts.push_back({corners[0].x + (corners[1].x - corners[0].x) * crossing.enters,
                                  corners[0].y + (corners[1].y - corners[0].y) * crossing.enters});
            }
            std::vector<Segment> ways;
            for (const WindowPoint& start : starts) {
                for (const bool alongX : {true, false}) {
                    if (std::abs(wide - tall) < roundingMargin || (wide >= tall) == alongX) {
                        ways.push_back(lineSegment(start, corners[1], alongX, element, view));
                        ways.back().joinsPrevious =
                            element.mode != Mode::lines && !shape.segments.empty();
                    }
                }
            }
            shape.segments.push_back(ways);
        } else {
            filled.push_back(fillConvex(corners, group, view));
        }
    }
    fillPieces(filled, shape.fixed);
    shape.left = std::numeric_limits<int>::max();
    shape.bottom = std::numeric_limits<int>::max();
    shape.right = std::numeric_limits<int>::min();
    shape.top = std::numeric_limits<int>::min();
    const auto include = [&shape](const Pixel& pixel) {
        shape.left = std::min(shape.left, pixel.column);
        shape.right = std::max(shape.right, pixel.column);
        shape.bottom = std::min(shape.bottom, pixel.row);
        shape.top = std::max(shape.top, pixel.row);
    };
    for (const std::vector<Pixel>* pixels : {&shape.fixed.drawn, &shape.fixed.unsure}) {
        std::for_each(pixels->begin(), pixels->end(), include);
    }
    for (const std::vector<Segment>& ways : shape.segments) {
        for (const Segment& segment : ways) {
            for (const Station& station : segment.stations) {
                include(segment.pixel(station.along, station.choices.front()));
                include(segment.pixel(station.along, station.choices.back() + segment.width - 1));
            }
        }
    }
    return shape;
}

} // namespace expected
