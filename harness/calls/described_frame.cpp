// The frame made from the gallery's description, and a traced frame matched with it batch by
// batch.
#include "described_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "expected_frame.h"
#include "gallery_description.h"

namespace trace {

namespace {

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

Call vertexCall(const expected::Vertex& vertex, expected::Components components)
{
    const std::string xy = printedFloat(vertex.x) + ", " + printedFloat(vertex.y);
    return call(components == expected::Components::xy ? "glVertex2f(" + xy + ")"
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
std::vector<Call> stateCalls(const expected::Element& element, LineState& state)
{
    std::vector<Call> calls;
    if (element.lineWidth != state.width) {
        calls.push_back(call("glLineWidth(" + std::to_string(element.lineWidth) + ")"));
        state.width = element.lineWidth;
    }
    const bool stippled = element.stipple != expected::solid;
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

Batch batchOf(const std::vector<const expected::Element*>& elements, const std::string& name)
{
    Batch batch;
    batch.begin = call("glBegin(" + expected::glName(elements.front()->mode) + ")");
    for (const expected::Element* element : elements) {
        for (const expected::Vertex& vertex : element->vertices) {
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

std::string listed(const std::vector<Call>& calls)
{
    if (calls.empty()) {
        return "no call";
    }
    std::string text;
    for (const Call& each : calls) {
        text += (text.empty() ? "" : ", ") + printed(each);
    }
    return text;
}

// "glBegin(GL_LINE_STRIP) with 5 vertices": a batch in few words.
std::string summary(const Batch& batch)
{
    return printed(batch.begin) + " with " + std::to_string(batch.inside.size()) +
           (batch.inside.size() == 1 ? " vertex" : " vertices");
}

// The calls of the two lists from the first that differs, as departures of the subject.
void compareCalls(const std::vector<Call>& expected, const std::vector<Call>& seen,
                  const std::string& subject, bool inSetUp, Placeholders& values,
                  std::vector<Departure>& found)
{
    for (std::size_t i = 0; i < std::max(expected.size(), seen.size()); ++i) {
        if (i < expected.size() && i < seen.size() && sameCall(expected[i], seen[i], values)) {
            continue;
        }
        Departure departure;
        departure.subject = subject + ", call " + std::to_string(i + 1);
        departure.sent = i < seen.size() ? printed(seen[i]) : "no call";
        departure.described = i < expected.size() ? printed(expected[i]) : "no call";
        departure.seen = i < seen.size() ? std::optional<Call>(seen[i]) : std::nullopt;
        departure.inSetUp = inSetUp;
        found.push_back(departure);
        return;
    }
}

// How a batch of the frame differs from the one of the description at its place.
void compareBatches(const Batch& expected, const Batch& seen, std::vector<Departure>& found)
{
    Placeholders none;
    const std::string& name = expected.element;
    if (!sameCalls(expected.state, seen.state, none)) {
        Departure departure;
        departure.subject = "the state calls before " + name;
        departure.sent = listed(seen.state);
        departure.described = listed(expected.state);
        // It points at the first call that differs, or at the glBegin when that is missing.
        std::size_t first = 0;
        while (first < expected.state.size() && first < seen.state.size() &&
               sameCall(expected.state[first], seen.state[first], none)) {
            ++first;
        }
        departure.seen = first < seen.state.size() ? seen.state[first] : seen.begin;
        found.push_back(departure);
    }
    if (!sameCall(expected.begin, seen.begin, none)) {
        Departure departure;
        departure.subject = name + "'s mode";
        departure.sent = printed(seen.begin);
        departure.described = printed(expected.begin);
        departure.seen = seen.begin;
        found.push_back(departure);
    }
    const std::size_t common = std::min(expected.inside.size(), seen.inside.size());
    for (std::size_t v = 0; v < common; ++v) {
        if (!sameCall(expected.inside[v], seen.inside[v], none)) {
            Departure departure;
            departure.subject = name + "'s vertex " + std::to_string(v + 1);
            departure.sent = printed(seen.inside[v]);
            departure.described = printed(expected.inside[v]);
            departure.seen = seen.inside[v];
            found.push_back(departure);
            if (expected.inside.size() != seen.inside.size()) {
                break; // the rest are shifted: the count below says the rest
            }
        }
    }
    if (expected.inside.size() != seen.inside.size()) {
        Departure departure;
        departure.subject = name + "'s vertex count";
        departure.sent = std::to_string(seen.inside.size()) + " calls between glBegin and glEnd";
        departure.described = std::to_string(expected.inside.size()) + " vertices";
        departure.seen = seen.begin;
        found.push_back(departure);
    }
    if (expected.end.has_value() != seen.end.has_value()) {
        Departure departure;
        departure.subject = name + "'s glEnd";
        departure.sent = seen.end ? "glEnd()" : "no glEnd before the next glBegin or the flush";
        departure.described = "glEnd()";
        departure.seen = seen.begin;
        found.push_back(departure);
    }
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
        if (each.name == "glBegin") {
            if (open) { // a glBegin inside a batch: GL refuses it, and the batch has no end
                result.batches.push_back(std::move(*open));
            }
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

BatchedFrame frameOf(const std::vector<expected::Element>& axes,
                     const std::vector<expected::Element>& gallery)
{
    BatchedFrame frame;
    frame.setUp = parseListing(setUpCalls);
    std::vector<const expected::Element*> bothAxes;
    for (const expected::Element& axis : axes) {
        bothAxes.push_back(&axis);
    }
    if (!bothAxes.empty()) {
        frame.batches.push_back(batchOf(bothAxes, "the axes"));
    }
    LineState state;
    for (const expected::Element& element : gallery) {
        std::vector<Call> before = stateCalls(element, state);
        frame.batches.push_back(batchOf({&element}, "the " + element.name));
        frame.batches.back().state = std::move(before);
    }
    frame.after = parseListing(endCalls);
    return frame;
}

const BatchedFrame& describedFrame()
{
    static const BatchedFrame frame = frameOf(expected::axes(), expected::gallery());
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
    for (const Gap& gap : gaps) {
        std::vector<std::size_t> unpaired = gap.seen;
        for (const std::size_t k : gap.described) {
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
                compareBatches(d[k], s[*partner], found);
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
               from + ", " + departure.describedWhere + " in the gallery's description";
    case Departure::Kind::changed: break;
    }
    return departure.subject + ": the program sends " + departure.sent + from +
           (departure.inSetUp ? ", the tests expect " : ", the gallery's description makes it ") +
           departure.described;
}

std::string remedy(const std::vector<Departure>& found)
{
    const bool gallery = std::any_of(found.begin(), found.end(),
                                     [](const Departure& each) { return !each.inSetUp; });
    return std::string(gallery ? gallerySources : setUpSources) +
           " must say the same: change the one that is wrong";
}

} // namespace trace
