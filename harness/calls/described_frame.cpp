// The frame made from the gallery's description, and a traced frame matched with it batch by
// batch.
#include "described_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

#include "dropped_calls.h"
#include "expected_frame.h"
#include "gallery_description.h"

namespace trace {

namespace {

// "the axes'" for a plural name, "the quad's" for the others: the subject of a departure.
std::string possessive(const std::string& name)
{
    return !name.empty() && name.back() == 's' ? name + "'" : name + "'s";
}

// What every frame does before it draws, and after: clear colour and depth (the mask 0x4100),
// reset the model-view matrix, the view from -1.1 to 1.1, the view offset in scene units, and
// white for everything; at the end the flush, which shows the frame (the window is
// single-buffered: nothing is swapped). GLU is not traced: gluOrtho2D(-1.1, 1.1, -1.1, 1.1)
// reaches GL as glOrtho with near -1 and far 1. glutPostRedisplay is not a GL call.
constexpr const char* setUpCalls = "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)\n"
                                   "glLoadIdentity()\n"
                                   "glOrtho(-1.1, 1.1, -1.1, 1.1, -1, 1)\n"
                                   "glTranslatef(offsetX, offsetY, 0)\n"
                                   "glColor3f(1, 1, 1)\n";
constexpr const char* endCalls = "glFlush()\n";

// Where the set-up that the tests expect is written, and where the program's is.
constexpr const char* setUpSources = "the program's frame set-up (scene/display.cpp) and the one "
                                     "the tests expect (harness/calls/described_frame.cpp)";
constexpr const char* gallerySources = "the program (scene/gallery.cpp) and the gallery's "
                                       "description (harness/gallery/gallery_description.cpp)";

Call call(const std::string& text)
{
    return parseCall(text).value_or(Call{});
}

// A float as apitrace prints it: 7 significant digits, so that 0.1f reads 0.1.
std::string printedFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

Call vertexCall(const gallery::Vertex& vertex, gallery::Components components)
{
    const std::string xy = printedFloat(vertex.x) + ", " + printedFloat(vertex.y);
    return call(components == gallery::Components::xy ? "glVertex2f(" + xy + ")"
                                                      : "glVertex3f(" + xy + ", 0)");
}

// The line state between batches: what the calls before each batch change.
struct LineState {
    int width = 1;
    bool stippled = false;
};

// The state calls that take the line state to the element's, in the order the program makes
// them: the width where it changes, then the stipple switched on where it was off, the pattern of
// every stippled element (each sets its own, as one function draws each stippled line), or the
// stipple switched off where it was on.
std::vector<Call> stateCalls(const gallery::Element& element, LineState& state)
{
    std::vector<Call> calls;
    if (element.lineWidth != state.width) {
        calls.push_back(call("glLineWidth(" + std::to_string(element.lineWidth) + ")"));
        state.width = element.lineWidth;
    }
    const bool stippled = element.stipple != gallery::solid;
    if (stippled && !state.stippled) {
        calls.push_back(call("glEnable(GL_LINE_STIPPLE)"));
    }
    if (stippled) {
        char pattern[8];
        std::snprintf(pattern, sizeof pattern, "0x%04X", static_cast<unsigned>(element.stipple));
        calls.push_back(call(std::string("glLineStipple(1, ") + pattern + ")"));
    }
    if (!stippled && state.stippled) {
        calls.push_back(call("glDisable(GL_LINE_STIPPLE)"));
    }
    state.stippled = stippled;
    return calls;
}

Batch batchOf(const std::vector<const gallery::Element*>& elements, const std::string& name)
{
    Batch batch;
    batch.begin = call("glBegin(" + gallery::glName(elements.front()->mode) + ")");
    for (const gallery::Element* element : elements) {
        for (const gallery::Vertex& vertex : element->vertices) {
            batch.inside.push_back(vertexCall(vertex, element->components));
        }
    }
    batch.end = call("glEnd()");
    batch.element = name;
    return batch;
}

bool sameCall(const Call& expected, const Call& seen, Placeholders& values)
{
    if (expected.name != seen.name || expected.arguments.size() != seen.arguments.size()) {
        return false;
    }
    for (std::size_t a = 0; a < expected.arguments.size(); ++a) {
        if (!argumentMatches(expected.arguments[a], seen.arguments[a], values)) {
            return false;
        }
    }
    return true;
}

bool sameCalls(const std::vector<Call>& expected, const std::vector<Call>& seen,
               Placeholders& values)
{
    if (expected.size() != seen.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!sameCall(expected[i], seen[i], values)) {
            return false;
        }
    }
    return true;
}

bool sameBatch(const Batch& expected, const Batch& seen)
{
    Placeholders none;
    return sameCalls(expected.state, seen.state, none) &&
           sameCall(expected.begin, seen.begin, none) &&
           sameCalls(expected.inside, seen.inside, none) &&
           expected.end.has_value() == seen.end.has_value();
}

// "glBegin(GL_LINE_STRIP) with 5 vertices": a batch in few words.
std::string summary(const Batch& batch)
{
    return printed(batch.begin) + " with " + std::to_string(batch.inside.size()) +
           (batch.inside.size() == 1 ? " vertex" : " vertices");
}

// What each call of the frame's set-up and end is for, said where one is left out or changed.
std::string purposeOf(const std::string& call)
{
    if (call == "glClear") {
        return "glClear wipes the last frame: without it each frame is drawn over the one "
               "before, which a still picture hides and panning with the arrow keys shows";
    }
    if (call == "glFlush") {
        return "glFlush hands the frame to the window, and a single-buffered window is shown "
               "nothing without it";
    }
    if (call == "glLoadIdentity") {
        return "glLoadIdentity starts the matrix afresh: without it each frame's view and "
               "offset are applied on top of the last frame's";
    }
    if (call == "glOrtho") {
        return "glOrtho is the view: it maps the square from -1.1 to 1.1 onto the window";
    }
    if (call == "glTranslatef") {
        return "glTranslatef is the view offset that the arrow keys change";
    }
    if (call == "glColor3f") {
        return "glColor3f sets the colour that everything after it is drawn in";
    }
    return "";
}

// The calls of the two lists from the first that differs, as departures of the subject: a call
// left out, one added, or one changed. Window-system calls (glX...) are not the frame's.
void compareCalls(const std::vector<Call>& expected, const std::vector<Call>& allSeen,
                  const std::string& subject, bool inSetUp, Placeholders& values,
                  std::vector<Departure>& found)
{
    std::vector<Call> seen;
    std::copy_if(allSeen.begin(), allSeen.end(), std::back_inserter(seen),
                 [](const Call& each) { return each.name.rfind("glX", 0) != 0; });
    const auto sameFrom = [&](std::size_t e, std::size_t s) {
        Placeholders copy = values;
        if (expected.size() - e != seen.size() - s) {
            return false;
        }
        for (; e < expected.size(); ++e, ++s) {
            if (!sameCall(expected[e], seen[s], copy)) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t i = 0; i < std::max(expected.size(), seen.size()); ++i) {
        if (i < expected.size() && i < seen.size() && sameCall(expected[i], seen[i], values)) {
            continue;
        }
        Departure departure;
        departure.inSetUp = inSetUp;
        if (i < expected.size() && (i >= seen.size() || sameFrom(i + 1, i))) {
            // Left out: the rest is as expected.
            departure.subject = subject + ", call " + std::to_string(i + 1);
            departure.sent = "no " + printed(expected[i]) +
                             (i < seen.size() ? " before " + printed(seen[i])
                              : i > 0         ? " after " + printed(seen[i - 1])
                                              : "");
            departure.described = printed(expected[i]);
            departure.seen = i < seen.size() ? std::optional<Call>(seen[i])
                             : i > 0         ? std::optional<Call>(seen[i - 1])
                                             : std::nullopt;
            departure.effect = purposeOf(expected[i].name);
        } else if (i < seen.size() && (i >= expected.size() || sameFrom(i, i + 1))) {
            // Added: the rest is as expected. An empty `described` says so.
            departure.subject = subject + ", call " + std::to_string(i + 1);
            departure.sent = printed(seen[i]);
            departure.seen = seen[i];
        } else {
            departure.subject = subject + ", call " + std::to_string(i + 1);
            departure.sent = i < seen.size() ? printed(seen[i]) : "no call";
            departure.described = i < expected.size() ? printed(expected[i]) : "no call";
            departure.seen = i < seen.size() ? std::optional<Call>(seen[i]) : std::nullopt;
            // What the expected call is for, where another call stands in its place.
            const bool replaced =
                i < expected.size() && i < seen.size() && seen[i].name != expected[i].name;
            departure.effect = replaced ? purposeOf(expected[i].name) : "";
        }
        found.push_back(departure);
        return;
    }
}

// " from scene/gallery.cpp line 170", or nothing where the call's source line is not known.
std::string at(const Call& call)
{
    return call.source.empty() ? "" : " from " + call.source;
}

// The gallery's name of the element a batch draws: "the quad strip" gives "quad strip".
std::string elementName(const Batch& batch)
{
    const std::string article = "the ";
    return batch.element.rfind(article, 0) == 0 ? batch.element.substr(article.size())
                                                : batch.element;
}

// "vertex 3" before the vertex that follows a call inside a batch, given how many came before.
std::string placeInBatch(std::size_t verticesBefore, std::size_t vertices)
{
    if (verticesBefore == 0) {
        return "before its first vertex";
    }
    if (verticesBefore >= vertices) {
        return "after its last vertex";
    }
    return "between its vertices " + std::to_string(verticesBefore) + " and " +
           std::to_string(verticesBefore + 1);
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

// What a call that is not a vertex does inside a batch: what it sets, and from where on.
std::string effectInBatch(const Call& inside, std::size_t verticesBefore, std::size_t vertices,
                          const std::string& name, const std::vector<std::string>& drawnAfter)
{
    if (!allowedBetweenBeginAndEnd(inside)) {
        return "OpenGL refuses it there (GL_INVALID_OPERATION), and it does nothing";
    }
    const std::string from =
        verticesBefore < vertices
            ? name + " takes it from its vertex " + std::to_string(verticesBefore + 1) + " on"
            : "no vertex of " + name + " follows it";
    if (inside.name.rfind("glColor", 0) == 0) {
        const auto one = [&](std::size_t a) {
            return a < inside.arguments.size() && parseNumber(inside.arguments[a]) == 1.0;
        };
        if (one(0) && one(1) && one(2)) {
            return "it is a colour, white, the colour already set: it changes no pixel";
        }
        std::vector<std::string> named;
        for (const std::string& each : drawnAfter) {
            named.push_back("the " + each);
        }
        return "it is a colour, not a vertex: " + from +
               (named.empty() ? ""
                              : ", and so does everything drawn after it (" + joined(named) + ")") +
               ", until the next glColor call; no vertex changes";
    }
    if (inside.name.rfind("glNormal", 0) == 0) {
        return "it is a normal, not a vertex: " + from +
               ", and a normal changes pixels only where lighting is on; no vertex changes";
    }
    return "it is not a vertex: it sets what vertices carry, " + from +
           ", and what is drawn after it too; no vertex changes";
}

struct Point {
    double x = 0;
    double y = 0;
};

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
        const int here = cross > 1e-12 ? 1 : cross < -1e-12 ? -1 : 0;
        if (here != 0 && sign != 0 && here != sign) {
            return false;
        }
        sign = here != 0 ? here : sign;
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        turning += std::atan2(cross, dot);
    }
    constexpr double fullTurn = 2 * 3.14159265358979323846;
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
        for (std::size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) {
                continue; // the last edge and the first share a corner
            }
            const Point& a = outline[i];
            const Point& b = outline[(i + 1) % n];
            const Point& c = outline[j];
            const Point& d = outline[(j + 1) % n];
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
    filledOutline = mode == "GL_POLYGON" || mode == "GL_QUADS" || mode == "GL_QUAD_STRIP";
    if (mode == "GL_POLYGON" && count >= 3) {
        std::vector<std::size_t> all(count);
        for (std::size_t i = 0; i < count; ++i) {
            all[i] = i;
        }
        shapes.push_back({all, "outline"});
    }
    for (std::size_t q = 0; mode == "GL_QUADS" && 4 * q + 3 < count; ++q) {
        shapes.push_back(
            {{4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3}, "quad " + std::to_string(q + 1)});
    }
    for (std::size_t q = 0; mode == "GL_QUAD_STRIP" && 2 * q + 3 < count; ++q) {
        shapes.push_back(
            {{2 * q, 2 * q + 1, 2 * q + 3, 2 * q + 2}, "quad " + std::to_string(q + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLES" && 3 * t + 2 < count; ++t) {
        shapes.push_back({{3 * t, 3 * t + 1, 3 * t + 2}, "triangle " + std::to_string(t + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLE_STRIP" && t + 2 < count; ++t) {
        shapes.push_back({{t, t + 1, t + 2}, "triangle " + std::to_string(t + 1)});
    }
    for (std::size_t t = 0; mode == "GL_TRIANGLE_FAN" && t + 2 < count; ++t) {
        shapes.push_back({{0, t + 1, t + 2}, "triangle " + std::to_string(t + 1)});
    }
    return shapes;
}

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

std::string vertexList(const std::vector<std::size_t>& corners)
{
    std::vector<std::string> numbers;
    for (const std::size_t c : corners) {
        numbers.push_back(std::to_string(c + 1));
    }
    return joined(numbers);
}

// The rules of its mode that the program's vertices break where the description's keep them:
// an outline to fill that is not convex, a triangle with no area.
void rulesBroken(const Batch& expected, const std::vector<Call>& seenVertices,
                 std::vector<Departure>& found)
{
    if (expected.begin.arguments.empty() || expected.inside.size() != seenVertices.size()) {
        return;
    }
    const std::string& mode = expected.begin.arguments[0];
    bool filledOutline = false;
    for (const Shape& shape : shapesOf(mode, seenVertices.size(), filledOutline)) {
        const auto seen = cornersOf(seenVertices, shape);
        const auto described = cornersOf(expected.inside, shape);
        if (!seen || !described) {
            continue;
        }
        Departure departure;
        departure.kind = Departure::Kind::rule;
        departure.subject = possessive(expected.element) + " " + shape.name;
        departure.element = elementName(expected);
        departure.seen = seenVertices[shape.corners.front()];
        const std::string corners = shape.name == "outline" ? "" : " " + vertexList(shape.corners);
        if (filledOutline && convex(*described) && !convex(*seen)) {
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
            if (area(*seen) < 1e-12 && area(*described) >= 1e-12) {
                departure.sent = "the program's vertices" + corners +
                                 " lie on one line, so the triangle has no area and OpenGL "
                                 "draws nothing of it";
                found.push_back(departure);
            }
        }
    }
}

// What a batch of the frame sends, its vertices apart from the rest, and the glBegin calls that
// OpenGL refuses inside it.
struct BatchContent {
    std::vector<Call> vertices;
    std::vector<Call> refusedBegins;
    std::vector<std::size_t> refusedAfter; // how many vertices come before each of them
};

BatchContent contentOf(const Batch& batch)
{
    BatchContent content;
    for (const Call& each : batch.inside) {
        if (isVertex(each)) {
            content.vertices.push_back(each);
        } else if (each.name == "glBegin") {
            content.refusedBegins.push_back(each);
            content.refusedAfter.push_back(content.vertices.size());
        }
    }
    return content;
}

// How a batch of the frame differs from the one of the description at its place. drawnAfter:
// the elements drawn after it in the frame, up to the next colour call; swallowed: the described
// batches after it that a glBegin refused inside it would have begun.
void compareBatches(const Batch& expected, const Batch& seen,
                    const std::vector<std::string>& drawnAfter,
                    const std::vector<std::string>& widthAfter,
                    const std::vector<const Batch*>& swallowed, std::vector<Departure>& found)
{
    // A line width changed or left out is carried on to what is drawn after the batch.
    const auto carryWidth = [&](Departure& departure) {
        const bool aboutWidth = departure.described.rfind("glLineWidth", 0) == 0 ||
                                departure.sent.rfind("glLineWidth", 0) == 0;
        if (!aboutWidth || widthAfter.empty()) {
            return;
        }
        departure.drawnAfter = widthAfter;
        std::vector<std::string> named;
        for (const std::string& each : widthAfter) {
            named.push_back("the " + each);
        }
        departure.effect = "the line width stays as it is left here for " + expected.element +
                           " and what is drawn after it, up to the next "
                           "glLineWidth call, into the next frame: " +
                           joined(named);
    };
    Placeholders none;
    const std::string& name = expected.element;
    // The state calls: each that differs said on its own, or the first left out or added.
    if (expected.state.size() == seen.state.size()) {
        for (std::size_t c = 0; c < seen.state.size(); ++c) {
            if (!sameCall(expected.state[c], seen.state[c], none)) {
                Departure departure;
                departure.subject =
                    "the state calls before " + name + ", call " + std::to_string(c + 1);
                departure.sent = printed(seen.state[c]);
                departure.described = printed(expected.state[c]);
                departure.seen = seen.state[c];
                departure.element = elementName(expected);
                carryWidth(departure);
                found.push_back(departure);
            }
        }
    } else {
        const std::size_t before = found.size();
        compareCalls(expected.state, seen.state, "the state calls before " + name, false, none,
                     found);
        for (std::size_t f = before; f < found.size(); ++f) {
            found[f].element = elementName(expected);
            carryWidth(found[f]);
            if (!found[f].seen) {
                found[f].seen = seen.begin; // no state call at all: its glBegin is the place
            } else if (found[f].seen->name.rfind("glColor", 0) == 0) {
                found[f].drawnAfter = drawnAfter; // drawn in the colour it sets, as this one
                std::vector<std::string> named;
                for (const std::string& each : drawnAfter) {
                    named.push_back("the " + each);
                }
                found[f].effect =
                    "it sets the colour that " + name +
                    (named.empty() ? ""
                                   : " and everything drawn after it (" + joined(named) + ")") +
                    " are drawn in, until the next glColor call";
            }
        }
    }
    if (!sameCall(expected.begin, seen.begin, none)) {
        Departure departure;
        departure.subject = possessive(name) + " mode";
        departure.sent = printed(seen.begin);
        departure.described = printed(expected.begin);
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        departure.drawsElsewhere = true;
        found.push_back(departure);
    }
    const BatchContent content = contentOf(seen);
    std::vector<Call> vertices = content.vertices;

    // A glBegin refused inside the batch: either a second one of its own, or the next batch's
    // where this one was not ended.
    if (!content.refusedBegins.empty()) {
        const Call& refused = content.refusedBegins.front();
        if (sameCalls(expected.inside, vertices, none)) {
            Departure departure;
            departure.kind = Departure::Kind::rule;
            departure.subject = name;
            departure.sent = printed(refused) + at(refused) + " comes while the batch of " +
                             printed(seen.begin) + at(seen.begin) +
                             " is still open: OpenGL refuses it (GL_INVALID_OPERATION), and "
                             "that batch goes on and draws " +
                             name + " as the gallery's description has them";
            departure.seen = refused;
            departure.element = elementName(expected);
            found.push_back(departure);
            vertices.clear(); // said: nothing more to compare
            vertices = expected.inside;
        } else {
            const std::size_t own = content.refusedAfter.front();
            const std::vector<Call> before(vertices.begin(),
                                           vertices.begin() + static_cast<long>(own));
            if (sameCalls(expected.inside, before, none) && !swallowed.empty()) {
                std::vector<std::string> names;
                for (const Batch* each : swallowed) {
                    names.push_back(each->element);
                }
                Departure departure;
                departure.subject = possessive(name) + " glEnd";
                departure.sent = "no glEnd after its last vertex";
                departure.described = "glEnd()";
                departure.seen = before.empty() ? seen.begin : before.back();
                departure.element = elementName(expected);
                departure.drawsElsewhere = true;
                for (const Batch* each : swallowed) {
                    departure.swallowed.push_back(elementName(*each));
                }
                departure.effect =
                    "so its batch runs on: OpenGL refuses " + printed(refused) + at(refused) +
                    ", which begins " + joined(names) +
                    " (GL_INVALID_OPERATION), their vertices join " + possessive(name) +
                    " batch, and " +
                    (seen.end ? "the glEnd" + at(*seen.end) + " ends it: " : "nothing ends it: ") +
                    name + " is drawn on through their vertices, and " + joined(names) +
                    " are not drawn as a batch of their own";
                found.push_back(departure);
                vertices = expected.inside;
            }
        }
    }

    // The calls inside the batch that are not vertices: each said as what it is.
    std::size_t verticesBefore = 0;
    for (const Call& each : seen.inside) {
        if (isVertex(each)) {
            ++verticesBefore;
            continue;
        }
        if (each.name == "glBegin") {
            continue; // said above, or by what OpenGL refuses
        }
        Departure departure;
        departure.subject = name + ", " + placeInBatch(verticesBefore, content.vertices.size());
        departure.sent = printed(each);
        departure.seen = each;
        departure.element = elementName(expected);
        departure.effect =
            effectInBatch(each, verticesBefore, content.vertices.size(), name, drawnAfter);
        if (each.name.rfind("glColor", 0) == 0) {
            departure.drawnAfter = drawnAfter;
        }
        found.push_back(departure);
    }

    const std::size_t common = std::min(expected.inside.size(), vertices.size());
    bool anyVertex = false;
    for (std::size_t v = 0; v < common; ++v) {
        if (!sameCall(expected.inside[v], vertices[v], none)) {
            Departure departure;
            departure.subject = name + "'s vertex " + std::to_string(v + 1);
            departure.sent = printed(vertices[v]);
            departure.described = printed(expected.inside[v]);
            departure.seen = vertices[v];
            departure.element = elementName(expected);
            departure.drawsElsewhere = true;
            found.push_back(departure);
            anyVertex = true;
            if (expected.inside.size() != vertices.size()) {
                break; // the rest are shifted: the count below says the rest
            }
        }
    }
    if (anyVertex) {
        rulesBroken(expected, vertices, found);
    }
    if (expected.inside.size() != vertices.size()) {
        Departure departure;
        departure.subject = possessive(name) + " vertex count";
        departure.sent =
            std::to_string(vertices.size()) + (vertices.size() == 1 ? " vertex" : " vertices");
        departure.described = std::to_string(expected.inside.size()) + " vertices";
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        departure.drawsElsewhere = true;
        found.push_back(departure);
    }
    if (expected.end.has_value() != seen.end.has_value()) {
        Departure departure;
        departure.subject = possessive(name) + " glEnd";
        departure.sent = seen.end ? "glEnd()" : "no glEnd before the next glBegin or the flush";
        departure.described = "glEnd()";
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        found.push_back(departure);
    }
}

// Where the program calls for a batch: the line that calls the function holding its glBegin,
// when that function begins no other batch of the frame (a function that draws one element);
// empty where the glBegin's own line is the place, or the lines are not known.
std::string callSiteOf(const std::vector<Batch>& batches, std::size_t which)
{
    const Call& begin = batches[which].begin;
    if (begin.function.empty() || begin.calledFrom.empty()) {
        return "";
    }
    for (std::size_t other = 0; other < batches.size(); ++other) {
        if (other != which && batches[other].begin.function == begin.function) {
            return "";
        }
    }
    return begin.calledFrom;
}

// "between the letter E and the line strip": a place among the described batches, given the
// index of the described batch before it (or none) and after it (or none).
std::string between(const std::vector<Batch>& described, std::optional<std::size_t> before,
                    std::optional<std::size_t> after)
{
    if (before && after) {
        return "between " + described[*before].element + " and " + described[*after].element;
    }
    if (before) {
        return "after " + described[*before].element + ", the last";
    }
    if (after) {
        return "before " + described[*after].element + ", the first";
    }
    return "alone";
}

} // namespace

BatchedFrame cutIntoBatches(const std::vector<Call>& frame)
{
    BatchedFrame result;
    std::vector<Call> pending;
    std::optional<Batch> open;
    bool anyBatch = false;
    for (const Call& each : frame) {
        if (open && each.name == "glEnd") {
            open->end = each;
            result.batches.push_back(std::move(*open));
            open.reset();
            continue;
        }
        if (each.name == "glBegin" && open) {
            // OpenGL refuses a glBegin inside a batch: the batch goes on, the calls after it
            // its own, up to the next glEnd.
            open->inside.push_back(each);
            continue;
        }
        if (each.name == "glBegin") {
            open.emplace();
            open->begin = each;
            (anyBatch ? open->state : result.setUp) = std::move(pending);
            pending.clear();
            anyBatch = true;
            continue;
        }
        (open ? open->inside : pending).push_back(each);
    }
    if (open) {
        result.batches.push_back(std::move(*open));
    }
    (anyBatch ? result.after : result.setUp) = std::move(pending);
    return result;
}

BatchedFrame frameOf(const std::vector<gallery::Element>& axes,
                     const std::vector<gallery::Element>& gallery)
{
    BatchedFrame frame;
    frame.setUp = parseListing(setUpCalls);
    std::vector<const gallery::Element*> bothAxes;
    for (const gallery::Element& axis : axes) {
        bothAxes.push_back(&axis);
    }
    if (!bothAxes.empty()) {
        frame.batches.push_back(batchOf(bothAxes, "the axes"));
    }
    LineState state;
    for (const gallery::Element& element : gallery) {
        std::vector<Call> before = stateCalls(element, state);
        frame.batches.push_back(batchOf({&element}, "the " + element.name));
        frame.batches.back().state = std::move(before);
    }
    frame.after = parseListing(endCalls);
    return frame;
}

const BatchedFrame& describedFrame()
{
    static const BatchedFrame frame = frameOf(gallery::axes(), gallery::elements());
    return frame;
}

std::vector<Call> flatten(const BatchedFrame& frame)
{
    std::vector<Call> calls = frame.setUp;
    for (const Batch& batch : frame.batches) {
        calls.insert(calls.end(), batch.state.begin(), batch.state.end());
        calls.push_back(batch.begin);
        calls.insert(calls.end(), batch.inside.begin(), batch.inside.end());
        if (batch.end) {
            calls.push_back(*batch.end);
        }
    }
    calls.insert(calls.end(), frame.after.begin(), frame.after.end());
    return calls;
}

const std::vector<Call>& expectedFrame()
{
    static const std::vector<Call> calls = flatten(describedFrame());
    return calls;
}

std::vector<Departure> departures(const std::vector<Call>& frame, const BatchedFrame& described)
{
    const BatchedFrame& expected = described;
    const BatchedFrame seen = cutIntoBatches(frame);
    std::vector<Departure> found;
    Placeholders values;
    compareCalls(expected.setUp, seen.setUp, "the frame's set-up", true, values, found);

    // The longest run of batches that the two have alike, in order (n and m are a few dozen).
    const std::vector<Batch>& d = expected.batches;
    const std::vector<Batch>& s = seen.batches;
    const std::size_t n = d.size();
    const std::size_t m = s.size();
    std::vector<std::vector<std::size_t>> alike(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            alike[i][j] = sameBatch(d[i], s[j]) ? alike[i + 1][j + 1] + 1
                                                : std::max(alike[i + 1][j], alike[i][j + 1]);
        }
    }
    // Walk it: the batches between two alike ones are a gap, described on one side and seen on
    // the other.
    struct Gap {
        std::vector<std::size_t> described;
        std::vector<std::size_t> seen;
        std::optional<std::size_t> before; // the alike described batch before the gap
        std::optional<std::size_t> after;  // and after it
    };
    std::vector<Gap> gaps(1);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && sameBatch(d[i], s[j])) {
            gaps.back().after = i;
            gaps.push_back(Gap{{}, {}, i, std::nullopt});
            ++i;
            ++j;
        } else if (j >= m || (i < n && alike[i + 1][j] >= alike[i][j + 1])) {
            gaps.back().described.push_back(i++);
        } else {
            gaps.back().seen.push_back(j++);
        }
    }
    const auto gapPlace = [&](const Gap& gap) { return between(d, gap.before, gap.after); };

    // A batch left out at one place and drawn, the same, at another has moved.
    for (Gap& from : gaps) {
        for (auto k = from.described.begin(); k != from.described.end();) {
            bool moved = false;
            for (Gap& to : gaps) {
                const auto match = std::find_if(to.seen.begin(), to.seen.end(), [&](std::size_t x) {
                    return sameBatch(d[*k], s[x]);
                });
                if (&to != &from && match != to.seen.end()) {
                    Departure departure;
                    departure.kind = Departure::Kind::moved;
                    departure.subject = d[*k].element;
                    departure.where = gapPlace(to);
                    departure.describedWhere = gapPlace(from);
                    departure.seen = s[*match].begin;
                    departure.element = elementName(d[*k]);
                    departure.callSite = callSiteOf(s, *match);
                    found.push_back(departure);
                    to.seen.erase(match);
                    moved = true;
                    break;
                }
            }
            k = moved ? from.described.erase(k) : k + 1;
        }
    }

    // In each gap, a described batch and a drawn one at the same place are the same element
    // changed: all of them in order where the counts agree, else those of the same mode.
    // The elements drawn after the seen batch x, up to the next batch that sets a colour, by the
    // described batches after k.
    const auto drawnAfter = [&](std::size_t k, std::size_t x) {
        std::vector<std::string> names;
        for (std::size_t later = x + 1, next = k + 1; later < m && next < n; ++later, ++next) {
            const auto setsColour = [](const Call& each) {
                return each.name.rfind("glColor", 0) == 0;
            };
            if (std::any_of(s[later].state.begin(), s[later].state.end(), setsColour) ||
                std::any_of(s[later].inside.begin(), s[later].inside.end(), setsColour)) {
                break;
            }
            names.push_back(elementName(d[next]));
        }
        return names;
    };
    // The elements drawn with the line width that the seen batch x leaves: those after it up to
    // the next batch that sets a width and, where the frame sets none after it, the next frame's
    // from its start, since the width stays set from one frame to the next.
    const auto widthAfter = [&](std::size_t x) {
        std::vector<std::string> names;
        if (m != n) {
            return names;
        }
        const auto setsWidth = [&](std::size_t batch) {
            return std::any_of(s[batch].state.begin(), s[batch].state.end(),
                               [](const Call& each) { return each.name == "glLineWidth"; });
        };
        // The line width changes only what is drawn as lines.
        const auto drawsLines = [&](std::size_t batch) {
            const std::vector<std::string>& mode = d[batch].begin.arguments;
            return !mode.empty() && (mode[0] == "GL_LINES" || mode[0] == "GL_LINE_STRIP" ||
                                     mode[0] == "GL_LINE_LOOP");
        };
        for (std::size_t step = 1; step < n; ++step) {
            const std::size_t later = (x + step) % n;
            if (setsWidth(later)) {
                break;
            }
            if (!drawsLines(later)) {
                continue;
            }
            if (d[later].element == "the axes") {
                // The picture tells the two axes of the one batch apart.
                for (const gallery::Element& axis : gallery::axes()) {
                    names.push_back(axis.name);
                }
            } else {
                names.push_back(elementName(d[later]));
            }
        }
        return names;
    };
    for (const Gap& gap : gaps) {
        std::vector<std::size_t> unpaired = gap.seen;
        std::set<std::size_t> swallowedHere;
        for (auto at = gap.described.begin(); at != gap.described.end(); ++at) {
            const std::size_t k = *at;
            if (swallowedHere.count(k) > 0) {
                continue; // begun by a glBegin that OpenGL refused: said with the batch it joined
            }
            auto partner = unpaired.end();
            if (gap.described.size() == gap.seen.size()) {
                partner = unpaired.begin();
            } else {
                Placeholders none;
                partner = std::find_if(unpaired.begin(), unpaired.end(), [&](std::size_t x) {
                    return sameCall(d[k].begin, s[x].begin, none);
                });
            }
            if (partner != unpaired.end()) {
                // The drawn batches before the partner are added ones.
                for (auto x = unpaired.begin(); x != partner; ++x) {
                    Departure departure;
                    departure.kind = Departure::Kind::added;
                    departure.subject = "a batch";
                    departure.sent = summary(s[*x]);
                    departure.where = gapPlace(gap);
                    departure.seen = s[*x].begin;
                    found.push_back(departure);
                }
                // A batch not ended swallows the next ones: their glBegin is refused inside it.
                std::vector<const Batch*> swallowed;
                const BatchContent content = contentOf(s[*partner]);
                if (!content.refusedBegins.empty()) {
                    const std::vector<Call> own(content.vertices.begin(),
                                                content.vertices.begin() +
                                                    static_cast<long>(content.refusedAfter[0]));
                    Placeholders none;
                    auto next = at + 1;
                    for (const Call& refused : content.refusedBegins) {
                        if (!sameCalls(d[k].inside, own, none) || next == gap.described.end() ||
                            !sameCall(d[*next].begin, refused, none)) {
                            break;
                        }
                        swallowed.push_back(&d[*next]);
                        swallowedHere.insert(*next);
                        ++next;
                    }
                }
                compareBatches(d[k], s[*partner], drawnAfter(k, *partner), widthAfter(*partner),
                               swallowed, found);
                unpaired.erase(unpaired.begin(), partner + 1);
                continue;
            }
            Departure departure;
            departure.kind = Departure::Kind::missing;
            departure.subject = d[k].element;
            departure.described = summary(d[k]);
            departure.describedWhere = gapPlace(gap);
            found.push_back(departure);
        }
        for (const std::size_t x : unpaired) {
            Departure departure;
            departure.kind = Departure::Kind::added;
            departure.subject = "a batch";
            departure.sent = summary(s[x]);
            departure.where = gapPlace(gap);
            departure.seen = s[x].begin;
            found.push_back(departure);
        }
    }
    compareCalls(expected.after, seen.after, "the frame's end", true, values, found);
    return found;
}

std::string describe(const Departure& departure, const std::string& sentFrom)
{
    const std::string from = sentFrom.empty() ? "" : " " + sentFrom;
    switch (departure.kind) {
    case Departure::Kind::added:
        return "added: " + departure.sent + from + ", " + departure.where +
               ", is drawn by the program and is not in the gallery's description";
    case Departure::Kind::missing:
        return "missing: " + departure.subject + ", " + departure.described + " " +
               departure.describedWhere +
               " in the gallery's description, is not drawn by the program";
    case Departure::Kind::moved:
        return "moved: " + departure.subject + " is drawn " + departure.where + " by the program" +
               (departure.callSite.empty()
                    ? from
                    : ", called from " + departure.callSite +
                          (sentFrom.empty() ? "" : " (its glBegin " + sentFrom + ")")) +
               ", " + departure.describedWhere + " in the gallery's description";
    case Departure::Kind::rule: return departure.subject + ": " + departure.sent;
    case Departure::Kind::changed: break;
    }
    const std::string effect = departure.effect.empty() ? "" : "; " + departure.effect;
    if (departure.described.empty()) {
        return departure.subject + ": the program sends " + departure.sent + from +
               (departure.inSetUp ? ", which the tests do not expect"
                                  : ", which the gallery's description does not have") +
               effect;
    }
    return departure.subject + ": the program sends " + departure.sent + from +
           (departure.inSetUp ? ", the tests expect " : ", the gallery's description makes it ") +
           departure.described + effect;
}

std::string pixelCause(const Departure& departure)
{
    if (!departure.swallowed.empty()) {
        std::vector<std::string> names;
        for (const std::string& each : departure.swallowed) {
            names.push_back("the " + each);
        }
        return "no glEnd ends its batch, which runs on through " + joined(names);
    }
    if (departure.seen && departure.seen->name.rfind("glColor", 0) == 0 &&
        !departure.drawnAfter.empty()) {
        return printed(*departure.seen) + at(*departure.seen) +
               " sets the colour that it and what follows are drawn in";
    }
    if (departure.seen && !departure.drawnAfter.empty() &&
        (departure.described.rfind("glLineWidth", 0) == 0 ||
         departure.sent.rfind("glLineWidth", 0) == 0)) {
        return (departure.sent.rfind("glLineWidth", 0) == 0
                    ? departure.sent + at(*departure.seen) + " sets"
                    : "no " + departure.described + " before " + printed(*departure.seen) +
                          at(*departure.seen) + " leaves") +
               " the line width that it and what follows, into the next frame, are drawn at";
    }
    return "";
}

std::string remedy(const std::vector<Departure>& found)
{
    const bool gallery = std::any_of(found.begin(), found.end(),
                                     [](const Departure& each) { return !each.inSetUp; });
    return std::string(gallery ? gallerySources : setUpSources) +
           " must say the same: change the one that is wrong";
}

} // namespace trace
