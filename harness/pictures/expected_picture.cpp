// The allowed outcome nearest to a frame seen: each line segment read as the frame shows it,
// within the choices that GL's rules leave (allowed_shapes.h), and the probes of every pixel of
// that outcome.
#include "expected_picture.h"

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

namespace {

using harness::Image;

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
                   const Image& seen, const Claims& others)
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
Reading read(const Segment& segment, const Image& seen, const Claims& others,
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
Reading readBest(const std::vector<Segment>& ways, const Image& seen, const Claims& others,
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

Picture::Picture(const View& view) : Picture(view, scene()) {}

Picture::Picture(const View& view, std::vector<Element> elements)
    : view_(view), elements_(std::move(elements))
{
    for (const Element& each : elements_) {
        shapes_.push_back(shapeOf(each, view));
    }
}

Picture::Outcome Picture::nearest(const Image& seen) const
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

Image Picture::diamondExit() const
{
    Image frame{view_.width, view_.height,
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

std::vector<harness::Probe> Picture::everyPixel(const Image& seen) const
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

std::vector<harness::Probe> Picture::around(const std::string& elementName, const Image& seen,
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
