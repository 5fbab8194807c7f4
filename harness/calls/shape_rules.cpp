// Immediate mode's rules for the shapes that a batch fills, and the program's vertices held to
// them.
#include "shape_rules.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "departure_words.h"

namespace trace {

namespace {

// Each shape that a batch's mode makes is built twice, from the expected calls and from the
// program's, and a departure is added only where the expected shape keeps the rule and the
// program's breaks it. shapesOf() picks the vertex indices, cornersOf() turns them into points,
// and convex(), crossesItself() and turn() judge those. rulesBroken() drives all of this and
// appends to the caller's list. Nothing is kept between calls.
struct Point {
    double x = 0;
    double y = 0;
};

// Only the first two arguments are read, so a third component makes no difference to the point.
// Empty when there are fewer than two or when either is not a number.
std::optional<Point> pointOf(const Call& vertex)
{
    if (vertex.arguments.size() < 2) {
        return std::nullopt;
    }
    const std::optional<double> x = parseNumber(vertex.arguments[0]);
    const std::optional<double> y = parseNumber(vertex.arguments[1]);
    if (!x || !y) {
        return std::nullopt;
    }
    return Point{*x, *y};
}

// The cross product of the edges a to b and b to c: positive for a left turn at b, negative for a
// right turn, zero when the three are in line. Its size is twice the triangle's area: (0, 0), (1,
// 0), (1, 1) gives 1 * 1 - 0 * 0 = 1, for an area of 0.5.
double turn(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// Whether the outline, in order, is convex: it turns the same way at every corner, and once
// round (a star turns the same way at every corner too, but more than once round).
bool convex(const std::vector<Point>& outline)
{
    const std::size_t n = outline.size();
    double turning = 0;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % n];
        const Point& c = outline[(i + 2) % n];
        const double cross = turn(a, b, c);
        // Rounding can leave a tiny cross product where three corners are in line, so anything
        // within 1e-12 counts as straight on and settles no direction.
        const int here = cross > 1e-12 ? 1 : cross < -1e-12 ? -1 : 0;
        if (here != 0 && sign != 0 && here != sign) {
            return false;
        }
        // A straight corner keeps the direction found before it, so a later turn the other way is
        // still caught.
        sign = here != 0 ? here : sign;
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        // atan2 gives the signed angle turned at this corner. A square adds four of 90 degrees,
        // one full turn; a five-pointed star adds five of 144, which is two turns and fails the
        // test below.
        turning += std::atan2(cross, dot);
    }
    constexpr double fullTurn = 2 * 3.14159265358979323846;
    // The outer abs lets rounding pass, the inner one lets clockwise and anticlockwise outlines
    // pass alike.
    return std::abs(std::abs(turning) - fullTurn) < 1e-6;
}

// Whether two edges of the outline that share no corner cross.
bool crossesItself(const std::vector<Point>& outline)
{
    const std::size_t n = outline.size();
    const auto side = [](const Point& a, const Point& b, const Point& c) {
        const double cross = turn(a, b, c);
        return cross > 1e-12 ? 1 : cross < -1e-12 ? -1 : 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Edge i + 1 shares a corner with edge i, so the search starts at i + 2; starting above i
        // also tests each pair just once.
        for (std::size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) {
                continue; // the last edge and the first share a corner
            }
            const Point& a = outline[i];
            const Point& b = outline[(i + 1) % n];
            const Point& c = outline[j];
            const Point& d = outline[(j + 1) % n];
            // The edges cross when the ends of each lie strictly on opposite sides of the other.
            // An end that only touches the other edge's line gives a product of 0 and does not
            // count.
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) {
                return true;
            }
        }
    }
    return false;
}

// One shape that a batch makes of its vertices: their positions in the batch (from 0), and
// what it is called in a report ("quad 2").
struct Shape {
    std::vector<std::size_t> corners;
    std::string name;
};

// The outlines that must be convex (each quad, the polygon) and the triangles, of a batch of
// this mode with this many vertices.
std::vector<Shape> shapesOf(const std::string& mode, std::size_t count, bool& filledOutline)
{
    std::vector<Shape> shapes;
    // Tells the caller which rule applies: convexity when true, area when false. It is set even
    // when the batch has too few vertices for a shape.
    filledOutline = mode == "GL_POLYGON" || mode == "GL_QUADS" || mode == "GL_QUAD_STRIP";
    if (mode == "GL_POLYGON" && count >= 3) {
        std::vector<std::size_t> all(count);
        for (std::size_t i = 0; i < count; ++i) {
            all[i] = i;
        }
        shapes.push_back({all, "outline"});
    }
    // The mode is part of the loop's condition, so the loops for other modes end at once.
    // Left-over vertices make no shape: six vertices give quad 1 alone.
    for (std::size_t q = 0; mode == "GL_QUADS" && 4 * q + 3 < count; ++q) {
        shapes.push_back(
            {{4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3}, "quad " + std::to_string(q + 1)});
    }
    for (std::size_t q = 0; mode == "GL_QUAD_STRIP" && 2 * q + 3 < count; ++q) {
        // The second pair is taken in reverse to go round the outline: vertices 0 to 3 give 0, 1,
        // 3, 2.
        shapes.push_back(
            {{2 * q, 2 * q + 1, 2 * q + 3, 2 * q + 2}, "quad " + std::to_string(q + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLES" && 3 * t + 2 < count; ++t) {
        shapes.push_back({{3 * t, 3 * t + 1, 3 * t + 2}, "triangle " + std::to_string(t + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLE_STRIP" && t + 2 < count; ++t) {
        // The corners stay in rising order for every triangle; which way round they go does not
        // matter, because only the size of the area is used.
        shapes.push_back({{t, t + 1, t + 2}, "triangle " + std::to_string(t + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLE_FAN" && t + 2 < count; ++t) {
        shapes.push_back({{0, t + 1, t + 2}, "triangle " + std::to_string(t + 1)});
    }
    return shapes;
}

// All or nothing: one vertex that cannot be read leaves the whole shape without corners. The
// shape's indices must be within vertices.
std::optional<std::vector<Point>> cornersOf(const std::vector<Call>& vertices, const Shape& shape)
{
    std::vector<Point> corners;
    for (const std::size_t c : shape.corners) {
        const std::optional<Point> point = pointOf(vertices[c]);
        if (!point) {
            return std::nullopt;
        }
        corners.push_back(*point);
    }
    return corners;
}

// Positions count from 0 in the code and from 1 in the report, so 0, 1, 3, 2 is listed as vertices
// 1, 2, 4, 3.
std::string vertexList(const std::vector<std::size_t>& corners)
{
    std::vector<std::string> numbers;
    for (const std::size_t c : corners) {
        numbers.push_back(std::to_string(c + 1));
    }
    return joined(numbers);
}

} // namespace

void rulesBroken(const Batch& expected, const std::vector<Call>& seenVertices,
                 std::vector<Departure>& found)
{
    // The shapes are made from the program's vertex count and then index both lists, so with
    // unequal counts a corner could lie past the end of the expected ones.
    if (expected.begin.arguments.empty() || expected.inside.size() != seenVertices.size()) {
        return;
    }
    const std::string& mode = expected.begin.arguments[0];
    bool filledOutline = false;
    // shapesOf() runs once, before the first pass, so filledOutline is already set when the body
    // reads it.
    for (const Shape& shape : shapesOf(mode, seenVertices.size(), filledOutline)) {
        const auto seen = cornersOf(seenVertices, shape);
        const auto expectedCorners = cornersOf(expected.inside, shape);
        if (!seen || !expectedCorners) {
            continue;
        }
        Departure departure;
        departure.kind = Departure::Kind::rule;
        departure.subject = possessive(expected.element) + " " + shape.name;
        departure.element = elementName(expected);
        departure.seen = seenVertices[shape.corners.front()];
        const std::string corners = shape.name == "outline" ? "" : " " + vertexList(shape.corners);
        // An expected outline that is not convex itself is never held against the program.
        if (filledOutline && convex(*expectedCorners) && !convex(*seen)) {
            departure.sent =
                (mode == "GL_POLYGON" ? "the outline of a GL_POLYGON must be convex"
                                      : "each quad of a " + mode + " must be convex") +
                ", and the program's vertices" + corners + " make one that " +
                (crossesItself(*seen) ? "crosses itself" : "is not convex") +
                ": OpenGL leaves the fill of any other outline undefined, so what shows is this "
                "driver's choice";
            found.push_back(departure);
        } else if (!filledOutline && shape.corners.size() == 3) {
            const auto area = [](const std::vector<Point>& p) {
                return std::abs(turn(p[0], p[1], p[2]));
            };
            // The threshold applies to twice the area, which is what turn() gives: (0, 0), (0.5,
            // 0), (1, 0) comes to 0 and is reported if the expected triangle has an area.
            if (area(*seen) < 1e-12 && area(*expectedCorners) >= 1e-12) {
                departure.sent = "the program's vertices" + corners +
                                 " lie on one line, so the triangle has no area and OpenGL "
                                 "draws nothing of it";
                found.push_back(departure);
            }
        }
    }
}

} // namespace trace
