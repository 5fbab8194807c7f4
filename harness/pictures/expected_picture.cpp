// How the scene's elements (gallery_description.h) become pixels by GL's rasterisation rules
// for points, lines (diamond exit, stipple, width) and filled polygons, with every choice those
// rules leave to the implementation. The rules followed, and where Mesa's two software rasterisers
// choose differently, are in docs/expected-picture.md.
#include "expected_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "scene_mapping.h"

namespace expected {

namespace {

using harness::Frame;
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

// Whether the stipple pattern keeps the fragment counted n from the first one of its segment.
bool patternKeeps(std::uint16_t pattern, int n)
{
    return ((pattern >> (n % 16)) & 1U) != 0;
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

// Where the previous segment of a strip left off: its last fragment, and which way it went.
struct Joint {
    int along;
    int across;
    bool alongX;
    int direction;
};

// A segment as the frame shows it: the fragments drawn, where the last one is, and how much of
// the frame contradicts it.
struct Reading {
    std::vector<Pixel> drawn;
    std::optional<Joint> end;
    long cost = 0;
};

// How many pixels each element of the scene draws, in one outcome being read: a lit pixel that
// another segment or element draws is explained, whatever this one does there.
struct Claims {
    int width = 0;
    int height = 0;
    std::vector<int> counts; // bottom row first

    void add(const std::vector<Pixel>& pixels, int by)
    {
        for (const Pixel& pixel : pixels) {
            if (pixel.column >= 0 && pixel.column < width && pixel.row >= 0 && pixel.row < height) {
                counts[static_cast<size_t>(pixel.row) * static_cast<size_t>(width) +
                       static_cast<size_t>(pixel.column)] += by;
            }
        }
    }
    bool any(const Pixel& pixel) const
    {
        return counts[static_cast<size_t>(pixel.row) * static_cast<size_t>(width) +
                      static_cast<size_t>(pixel.column)] > 0;
    }
};

// How many pixels of a station the frame contradicts if the fragment there shows at `across`
// (the lowest pixel of its run), or, with nullopt, if nothing shows there. Pixels outside the
// window are clipped away and contradict nothing; nor does a lit pixel that something else
// draws.
int contradictions(const Segment& segment, const Station& station, std::optional<int> shownAt,
                   const Frame& seen, const Claims& others)
{
    int count = 0;
    const int highest = station.choices.back() + segment.width - 1;
    for (int across = station.choices.front(); across <= highest; ++across) {
        const Pixel pixel = segment.pixel(station.along, across);
        if (seen.contains(pixel.column, pixel.row)) {
            const bool white = shownAt && across >= *shownAt && across < *shownAt + segment.width;
            const bool lit = seen.isWhite(pixel.column, pixel.row);
            count += lit != white && !(lit && others.any(pixel)) ? 1 : 0;
        }
    }
    return count;
}

// How far a choice departs from the diamond-exit rule: a tie-breaker among outcomes that the
// frame shows equally well, so that a report compares with the diamond-exit picture.
int departure(int value, int low, int high)
{
    return value < low ? low - value : value > high ? value - high : 0;
}

// What each way of drawing a station costs against the frame: a contradicted pixel outweighs
// every departure from the diamond-exit rule, which only breaks ties.
struct StationCosts {
    long nothing = 0;        // nothing shown there
    std::vector<long> shown; // the fragment shown at each of the station's choices
};

constexpr long perContradiction = 1 << 20;

// What a station costs when its fragment is produced at choice c: shown, or hidden by the
// stipple pattern, or (at a clipped end) either; nothing at all beyond the window's edge.
long producedCost(const Station& station, const StationCosts& costs, size_t c, bool kept)
{
    if (station.clippedAway) {
        return costs.nothing;
    }
    const long cost = kept ? costs.shown[c] : costs.nothing;
    return station.clippedEnd ? std::min(cost, costs.nothing) : cost;
}

// One way of drawing the stations first..last: the place across of each, and what it costs.
struct Path {
    long cost = 0;
    std::vector<int> places; // indexed by station; only first..last are used
};

// The cheapest way of drawing the stations first..last, each produced, each place one pixel
// at most from the one before (the same, for a straight line), so that the line stays
// unbroken; after a joint, the first place one pixel at most from the joint's. nullopt if the
// joint allows none.
std::optional<Path> cheapestPath(const Segment& segment, const std::vector<StationCosts>& costs,
                                 size_t first, size_t last, const std::optional<Joint>& joint)
{
    constexpr long impossible = std::numeric_limits<long>::max() / 4;
    std::vector<std::vector<long>> cost(segment.stations.size());
    std::vector<std::vector<size_t>> cameFrom(segment.stations.size());
    for (size_t k = first; k <= last; ++k) {
        const Station& station = segment.stations[k];
        const bool kept = patternKeeps(segment.stipple, static_cast<int>(k - first));
        cost[k].assign(station.choices.size(), impossible);
        cameFrom[k].assign(station.choices.size(), 0);
        for (size_t c = 0; c < station.choices.size(); ++c) {
            const int place = station.choices[c];
            const long own = producedCost(station, costs[k], c, kept);
            if (k == first) {
                if (!joint || std::abs(place - joint->across) <= 1) {
                    cost[k][c] = own;
                }
                continue;
            }
            const Station& before = segment.stations[k - 1];
            for (size_t p = 0; p < before.choices.size(); ++p) {
                const int step = place - before.choices[p];
                const bool joined = segment.straight ? step == 0 : std::abs(step) <= 1;
                if (joined && cost[k - 1][p] < impossible && cost[k - 1][p] + own < cost[k][c]) {
                    cost[k][c] = cost[k - 1][p] + own;
                    cameFrom[k][c] = p;
                }
            }
        }
    }
    const auto cheapest = std::min_element(cost[last].begin(), cost[last].end());
    if (*cheapest >= impossible) {
        return std::nullopt;
    }
    Path path{*cheapest, std::vector<int>(segment.stations.size(), 0)};
    size_t c = static_cast<size_t>(cheapest - cost[last].begin());
    for (size_t k = last + 1; k-- > first;) {
        path.places[k] = segment.stations[k].choices[c];
        c = cameFrom[k][c];
    }
    return path;
}

// The allowed way of drawing the segment that the frame contradicts least: its first and last
// fragment within the rules' latitude and the count within one of the diamond-exit count, and
// the cheapest path between them. A segment that carries on from the previous one starts
// right after it.
Reading read(const Segment& segment, const Frame& seen, const Claims& others,
             std::optional<Joint> joint)
{
    if (!segment.joinsPrevious ||
        (joint && (joint->alongX != segment.alongX || joint->direction != segment.direction))) {
        joint.reset(); // the fourth rule holds only where a segment carries on the same way
    }
    const size_t count = segment.stations.size();
    if (count == 0) {
        return {};
    }
    std::vector<StationCosts> costs(count);
    std::vector<long> nothingBefore(count + 1, 0); // the cost of showing nothing up to k
    for (size_t k = 0; k < count; ++k) {
        const Station& station = segment.stations[k];
        costs[k].nothing =
            perContradiction * contradictions(segment, station, std::nullopt, seen, others);
        for (const int choice : station.choices) {
            costs[k].shown.push_back(perContradiction *
                                         contradictions(segment, station, choice, seen, others) +
                                     departure(choice, station.diamondLow, station.diamondHigh));
        }
        nothingBefore[k + 1] = nothingBefore[k] + costs[k].nothing;
    }

    std::optional<Path> best;
    size_t bestFirst = 0;
    size_t bestLast = 0;
    for (size_t first = segment.firstLow; first <= segment.firstHigh; ++first) {
        if (joint && segment.stations[first].along != joint->along + segment.direction) {
            continue;
        }
        for (size_t last = std::max(first, segment.lastLow); last <= segment.lastHigh; ++last) {
            const size_t fragments = last - first + 1;
            if (fragments < segment.fewest || fragments > segment.most) {
                continue;
            }
            std::optional<Path> path = cheapestPath(segment, costs, first, last, joint);
            if (!path) {
                continue;
            }
            // Nothing shown outside first..last; ends off the diamond-exit ones break ties.
            path->cost += nothingBefore[first] + nothingBefore[count] - nothingBefore[last + 1] +
                          departure(static_cast<int>(first), static_cast<int>(segment.firstLow) + 1,
                                    static_cast<int>(segment.firstHigh) - 1) +
                          departure(static_cast<int>(last), static_cast<int>(segment.lastLow) + 1,
                                    static_cast<int>(segment.lastHigh) - 1);
            if (!best || path->cost < best->cost) {
                best = std::move(path);
                bestFirst = first;
                bestLast = last;
            }
        }
    }
    // A line that rounding may put outside the window may draw nothing at all.
    if (segment.mayBeClippedAway && (!best || nothingBefore[count] <= best->cost)) {
        return Reading{{}, std::nullopt, nothingBefore[count]};
    }
    if (!best) {
        // The joint allows nothing the rules allow: read the segment on its own, so that the
        // report shows where the frame departs from it.
        return joint ? read(segment, seen, others, std::nullopt)
                     : Reading{{}, std::nullopt, std::numeric_limits<long>::max()};
    }
    Reading reading;
    for (size_t k = bestFirst; k <= bestLast; ++k) {
        const Station& station = segment.stations[k];
        const int place = best->places[k];
        const auto c =
            static_cast<size_t>(std::find(station.choices.begin(), station.choices.end(), place) -
                                station.choices.begin());
        const bool kept = patternKeeps(segment.stipple, static_cast<int>(k - bestFirst));
        // Shown only where showing it is what the cheapest path paid for.
        const bool shown = kept && !station.clippedAway &&
                           producedCost(station, costs[k], c, kept) == costs[k].shown[c];
        if (shown) {
            for (int across = place; across < place + segment.width; ++across) {
                reading.drawn.push_back(segment.pixel(station.along, across));
            }
        }
    }
    reading.end = Joint{segment.stations[bestLast].along, best->places[bestLast], segment.alongX,
                        segment.direction};
    reading.cost = best->cost;
    return reading;
}

// The way of drawing a segment that the frame contradicts least.
Reading readBest(const std::vector<Segment>& ways, const Frame& seen, const Claims& others,
                 const std::optional<Joint>& joint)
{
    std::optional<Reading> best;
    for (const Segment& way : ways) {
        Reading reading = read(way, seen, others, joint);
        if (!best || reading.cost < best->cost) {
            best = std::move(reading);
        }
    }
    return best ? *best : Reading{};
}

} // namespace

float stepsOf(int n)
{
    float offset = 0.0f;
    for (int i = 0; i < std::abs(n); ++i) {
        offset = n > 0 ? offset + scene_mapping::panStep : offset - scene_mapping::panStep;
    }
    return offset;
}

Picture::Picture(const View& view) : Picture(view, scene()) {}

Picture::Picture(const View& view, std::vector<Element> elements)
    : view_(view), elements_(std::move(elements))
{
    for (const Element& each : elements_) {
        shapes_.push_back(shapeOf(each, view));
    }
}

Picture::Outcome Picture::nearest(const Frame& seen) const
{
    Outcome outcome;
    outcome.pixels.assign(static_cast<size_t>(view_.width) * static_cast<size_t>(view_.height),
                          Expect::black);
    outcome.drawnBy.assign(outcome.pixels.size(), -1);
    // Read every segment on its own first, then each again with what the others draw known,
    // so that a pixel at a joint counts for whichever segment draws it.
    Claims claims{view_.width, view_.height, std::vector<int>(outcome.pixels.size(), 0)};
    std::vector<std::vector<Reading>> readings(shapes_.size());
    for (size_t e = 0; e < shapes_.size(); ++e) {
        claims.add(shapes_[e].fixed.drawn, 1);
        claims.add(shapes_[e].fixed.unsure, 1);
        for (const std::vector<Segment>& ways : shapes_[e].segments) {
            readings[e].push_back(readBest(ways, seen, claims, std::nullopt));
        }
    }
    for (const std::vector<Reading>& each : readings) {
        for (const Reading& reading : each) {
            claims.add(reading.drawn, 1);
        }
    }
    for (size_t e = 0; e < shapes_.size(); ++e) {
        std::optional<Joint> end;
        for (size_t s = 0; s < shapes_[e].segments.size(); ++s) {
            claims.add(readings[e][s].drawn, -1);
            readings[e][s] = readBest(shapes_[e].segments[s], seen, claims, end);
            claims.add(readings[e][s].drawn, 1);
            end = readings[e][s].end;
        }
        Footprint footprint = shapes_[e].fixed;
        for (const Reading& reading : readings[e]) {
            footprint.drawn.insert(footprint.drawn.end(), reading.drawn.begin(),
                                   reading.drawn.end());
        }
        outcome.footprints.push_back(std::move(footprint));
    }
    const auto inside = [&](const Pixel& pixel) {
        return pixel.column >= 0 && pixel.column < view_.width && pixel.row >= 0 &&
               pixel.row < view_.height;
    };
    for (const Footprint& footprint : outcome.footprints) {
        for (const Pixel& pixel : footprint.unsure) {
            if (inside(pixel) && outcome.pixels[index(pixel.column, pixel.row)] == Expect::black) {
                outcome.pixels[index(pixel.column, pixel.row)] = Expect::either;
            }
        }
    }
    for (size_t e = 0; e < outcome.footprints.size(); ++e) {
        for (const Pixel& pixel : outcome.footprints[e].drawn) {
            if (inside(pixel)) {
                outcome.pixels[index(pixel.column, pixel.row)] = Expect::white;
                if (outcome.drawnBy[index(pixel.column, pixel.row)] < 0) {
                    outcome.drawnBy[index(pixel.column, pixel.row)] = static_cast<int>(e);
                }
            }
        }
    }
    return outcome;
}

size_t Picture::index(int column, int row) const
{
    return static_cast<size_t>(row) * static_cast<size_t>(view_.width) +
           static_cast<size_t>(column);
}

Expect Picture::at(const Outcome& outcome, int column, int row) const
{
    if (column < 0 || column >= view_.width || row < 0 || row >= view_.height) {
        return Expect::either;
    }
    return outcome.pixels[index(column, row)];
}

Frame Picture::diamondExit() const
{
    Frame frame{view_.width, view_.height,
                std::vector<std::uint32_t>(static_cast<size_t>(view_.width) *
                                               static_cast<size_t>(view_.height),
                                           harness::black)};
    const auto draw = [&frame](const Pixel& pixel) {
        if (frame.contains(pixel.column, pixel.row)) {
            frame.pixels[static_cast<size_t>(frame.height - 1 - pixel.row) *
                             static_cast<size_t>(frame.width) +
                         static_cast<size_t>(pixel.column)] = harness::white;
        }
    };
    for (const Shape& shape : shapes_) {
        std::for_each(shape.fixed.drawn.begin(), shape.fixed.drawn.end(), draw);
        for (const std::vector<Segment>& ways : shape.segments) {
            const Segment& segment = ways.front();
            int counted = 0;
            for (const Station& station : segment.stations) {
                if (station.diamondExitDraws && !station.clippedAway) {
                    if (patternKeeps(segment.stipple, counted)) {
                        for (int run = 0; run < segment.width; ++run) {
                            draw(segment.pixel(station.along, station.diamondLow + run));
                        }
                    }
                    ++counted;
                }
            }
        }
    }
    return frame;
}

std::vector<harness::Probe> Picture::everyPixel(const Frame& seen) const
{
    const Outcome outcome = nearest(seen);
    std::vector<harness::Probe> probes;
    for (int row = 0; row < view_.height; ++row) {
        for (int column = 0; column < view_.width; ++column) {
            const Expect expect = at(outcome, column, row);
            if (expect == Expect::white) {
                probes.push_back(
                    {elements_[static_cast<size_t>(outcome.drawnBy[index(column, row)])].name,
                     column, row, harness::white});
            } else if (expect == Expect::black) {
                probes.push_back({"background", column, row, harness::black});
            }
        }
    }
    return probes;
}

std::vector<harness::Probe> Picture::around(const std::string& elementName, const Frame& seen,
                                            int margin) const
{
    size_t e = 0;
    while (e < elements_.size() && elements_[e].name != elementName) {
        ++e;
    }
    if (e == elements_.size()) {
        throw std::invalid_argument("no element named " + elementName);
    }
    const Outcome outcome = nearest(seen);
    const Shape& shape = shapes_[e];
    std::vector<harness::Probe> probes;
    for (const Pixel& pixel : outcome.footprints[e].drawn) {
        if (at(outcome, pixel.column, pixel.row) == Expect::white) {
            probes.push_back({elementName, pixel.column, pixel.row, harness::white});
        }
    }
    for (int row = shape.bottom - margin; row <= shape.top + margin; ++row) {
        for (int column = shape.left - margin; column <= shape.right + margin; ++column) {
            if (at(outcome, column, row) == Expect::black) {
                probes.push_back({"nothing, near the " + elementName, column, row, harness::black});
            }
        }
    }
    return probes;
}

} // namespace expected
