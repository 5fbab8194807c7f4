// A traced frame held to the expected one batch by batch: every departure, in drawing order.
#include "frame_departures.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "call_comparison.h"
#include "departure_words.h"
#include "dropped_calls.h"
#include "gallery_description.h"
#include "shape_rules.h"

namespace trace {

namespace {

bool sameBatch(const Batch& expected, const Batch& seen)
{
    Placeholders none;
    return sameCalls(expected.state, seen.state, none) &&
           sameCall(expected.begin, seen.begin, none) &&
           sameCalls(expected.inside, seen.inside, none) &&
           expected.end.has_value() == seen.end.has_value();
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
            departure.expected = printed(expected[i]);
            departure.seen = i < seen.size() ? std::optional<Call>(seen[i])
                             : i > 0         ? std::optional<Call>(seen[i - 1])
                                             : std::nullopt;
            departure.effect = purposeOf(expected[i].name);
        } else if (i < seen.size() && (i >= expected.size() || sameFrom(i, i + 1))) {
            // Added: the rest is as expected. An empty `expected` says so.
            departure.subject = subject + ", call " + std::to_string(i + 1);
            departure.sent = printed(seen[i]);
            departure.seen = seen[i];
        } else {
            departure.subject = subject + ", call " + std::to_string(i + 1);
            departure.sent = i < seen.size() ? printed(seen[i]) : "no call";
            departure.expected = i < expected.size() ? printed(expected[i]) : "no call";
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

// The state calls before a batch of the frame against the expected ones: each that differs said
// on its own, or the first left out or added. A line width changed or left out is carried on to
// widthAfter, a colour to drawnAfter.
void compareStateCalls(const Batch& expected, const Batch& seen,
                       const std::vector<std::string>& drawnAfter,
                       const std::vector<std::string>& widthAfter, std::vector<Departure>& found)
{
    // A line width changed or left out is carried on to what is drawn after the batch.
    const auto carryWidth = [&](Departure& departure) {
        const bool aboutWidth = departure.expected.rfind("glLineWidth", 0) == 0 ||
                                departure.sent.rfind("glLineWidth", 0) == 0;
        if (!aboutWidth || widthAfter.empty()) {
            return;
        }
        departure.drawnAfter = widthAfter;
        departure.effect = "the line width stays as it is left here for " + expected.element +
                           " and what is drawn after it, up to the next "
                           "glLineWidth call, into the next frame: " +
                           joinedElements(widthAfter);
    };
    Placeholders none;
    const std::string& name = expected.element;
    if (expected.state.size() == seen.state.size()) {
        for (std::size_t c = 0; c < seen.state.size(); ++c) {
            if (!sameCall(expected.state[c], seen.state[c], none)) {
                Departure departure;
                departure.subject =
                    "the state calls before " + name + ", call " + std::to_string(c + 1);
                departure.sent = printed(seen.state[c]);
                departure.expected = printed(expected.state[c]);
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
                found[f].effect = "it sets the colour that " + name +
                                  (drawnAfter.empty() ? ""
                                                      : " and everything drawn after it (" +
                                                            joinedElements(drawnAfter) + ")") +
                                  " are drawn in, until the next glColor call";
            }
        }
    }
}

// A glBegin refused inside a batch of the frame: either a second one of its own, or the next
// batch's where this one was not ended (swallowed: the expected batches it would have begun).
// Returns the vertices to compare with the expected ones: the batch's own.
std::vector<Call> sayRefusedBegins(const Batch& expected, const Batch& seen,
                                   const BatchContent& content,
                                   const std::vector<const Batch*>& swallowed,
                                   std::vector<Departure>& found)
{
    if (content.refusedBegins.empty()) {
        return content.vertices;
    }
    Placeholders none;
    const std::string& name = expected.element;
    const Call& refused = content.refusedBegins.front();
    if (sameCalls(expected.inside, content.vertices, none)) {
        Departure departure;
        departure.kind = Departure::Kind::rule;
        departure.subject = name;
        departure.sent = printed(refused) + madeAt(refused) + " comes while the batch of " +
                         printed(seen.begin) + madeAt(seen.begin) +
                         " is still open: OpenGL refuses it (GL_INVALID_OPERATION), and "
                         "that batch goes on and draws " +
                         name + " as the gallery's description has them";
        departure.seen = refused;
        departure.element = elementName(expected);
        found.push_back(departure);
        return expected.inside; // said: nothing more to compare
    }
    // The next batch's glBegin, where this one was not ended: it swallows the next batches.
    const std::size_t own = content.refusedAfter.front();
    const std::vector<Call> before(content.vertices.begin(),
                                   content.vertices.begin() + static_cast<long>(own));
    if (sameCalls(expected.inside, before, none) && !swallowed.empty()) {
        std::vector<std::string> names;
        for (const Batch* each : swallowed) {
            names.push_back(each->element);
        }
        Departure departure;
        departure.subject = possessive(name) + " glEnd";
        departure.sent = "no glEnd after its last vertex";
        departure.expected = "glEnd()";
        departure.seen = before.empty() ? seen.begin : before.back();
        departure.element = elementName(expected);
        departure.drawsElsewhere = true;
        for (const Batch* each : swallowed) {
            departure.swallowed.push_back(elementName(*each));
        }
        departure.effect =
            "so its batch runs on: OpenGL refuses " + printed(refused) + madeAt(refused) +
            ", which begins " + joined(names) + " (GL_INVALID_OPERATION), their vertices join " +
            possessive(name) + " batch, and " +
            (seen.end ? "the glEnd" + madeAt(*seen.end) + " ends it: " : "nothing ends it: ") +
            name + " is drawn on through their vertices, and " + joined(names) +
            " are not drawn as a batch of their own";
        found.push_back(departure);
        return expected.inside; // said: the vertices after the glBegin are the next batches'
    }
    return content.vertices;
}

// The calls inside a batch of the frame that are not vertices: each said as what it is, a
// colour with the elements drawn after it in that colour.
void sayCallsInside(const Batch& expected, const Batch& seen, const BatchContent& content,
                    const std::vector<std::string>& drawnAfter, std::vector<Departure>& found)
{
    const std::string& name = expected.element;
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
}

// The vertices of a batch of the frame against the expected ones: each that differs (up to the
// first, where their counts differ), the rules of the mode that they break, their count, and a
// glEnd left out.
void compareVertices(const Batch& expected, const Batch& seen, const std::vector<Call>& vertices,
                     std::vector<Departure>& found)
{
    Placeholders none;
    const std::string& name = expected.element;
    const std::size_t common = std::min(expected.inside.size(), vertices.size());
    bool anyVertex = false;
    for (std::size_t v = 0; v < common; ++v) {
        if (!sameCall(expected.inside[v], vertices[v], none)) {
            Departure departure;
            departure.subject = possessive(name) + " vertex " + std::to_string(v + 1);
            departure.sent = printed(vertices[v]);
            departure.expected = printed(expected.inside[v]);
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
        departure.expected = std::to_string(expected.inside.size()) + " vertices";
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        departure.drawsElsewhere = true;
        found.push_back(departure);
    }
    if (expected.end.has_value() != seen.end.has_value()) {
        Departure departure;
        departure.subject = possessive(name) + " glEnd";
        departure.sent = seen.end ? "glEnd()" : "no glEnd before the next glBegin or the flush";
        departure.expected = "glEnd()";
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        found.push_back(departure);
    }
}

// How a batch of the frame differs from the expected one at its place. drawnAfter: the elements
// drawn after it in the frame, up to the next colour call; widthAfter: those drawn at the line
// width it leaves; swallowed: the expected batches after it that a glBegin refused inside it would
// have begun.
void compareBatches(const Batch& expected, const Batch& seen,
                    const std::vector<std::string>& drawnAfter,
                    const std::vector<std::string>& widthAfter,
                    const std::vector<const Batch*>& swallowed, std::vector<Departure>& found)
{
    compareStateCalls(expected, seen, drawnAfter, widthAfter, found);
    Placeholders none;
    const std::string& name = expected.element;
    if (!sameCall(expected.begin, seen.begin, none)) {
        Departure departure;
        departure.subject = possessive(name) + " mode";
        departure.sent = printed(seen.begin);
        departure.expected = printed(expected.begin);
        departure.seen = seen.begin;
        departure.element = elementName(expected);
        departure.drawsElsewhere = true;
        found.push_back(departure);
    }
    const BatchContent content = contentOf(seen);
    const std::vector<Call> vertices = sayRefusedBegins(expected, seen, content, swallowed, found);
    sayCallsInside(expected, seen, content, drawnAfter, found);
    compareVertices(expected, seen, vertices, found);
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

// The batches of a traced frame matched with those of the expected one.
struct MatchedBatches {
    const std::vector<Batch>& expected;
    const std::vector<Batch>& seen;
    // What each batch of the frame draws: the expected batches it is matched with, the one it
    // stands for and those it swallows; none for a batch that the expected frame does not have.
    std::vector<std::vector<std::size_t>> drawnBy;
};

// The batches between two alike ones: expected on one side and seen on the other.
struct Gap {
    std::vector<std::size_t> expected;
    std::vector<std::size_t> seen;
    std::optional<std::size_t> before; // the alike expected batch before the gap
    std::optional<std::size_t> after;  // and after it
};

// An expected batch and the frame's batch that draws it (with the expected batches that one
// swallows), an expected batch with none (missing), or a batch of the frame with none (added).
struct Pairing {
    std::optional<std::size_t> expectedBatch;
    std::optional<std::size_t> seenBatch;
    std::vector<const Batch*> swallowed;
    const Gap* gap = nullptr;
};

// The gaps left by the longest run of batches that the two have alike, in order (there are a
// few dozen of each); each alike batch is matched.
std::vector<Gap> gapsBetweenAlike(MatchedBatches& batches)
{
    const std::vector<Batch>& d = batches.expected;
    const std::vector<Batch>& s = batches.seen;
    const std::size_t n = d.size();
    const std::size_t m = s.size();
    std::vector<std::vector<std::size_t>> alike(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            alike[i][j] = sameBatch(d[i], s[j]) ? alike[i + 1][j + 1] + 1
                                                : std::max(alike[i + 1][j], alike[i][j + 1]);
        }
    }
    std::vector<Gap> gaps(1);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && sameBatch(d[i], s[j])) {
            batches.drawnBy[j].push_back(i);
            gaps.back().after = i;
            gaps.push_back(Gap{{}, {}, i, std::nullopt});
            ++i;
            ++j;
        } else if (j >= m || (i < n && alike[i + 1][j] >= alike[i][j + 1])) {
            gaps.back().expected.push_back(i++);
        } else {
            gaps.back().seen.push_back(j++);
        }
    }
    return gaps;
}

// "between the letter E and the line strip": where a gap stands among the expected batches.
std::string placeOf(const MatchedBatches& batches, const Gap& gap)
{
    return between(batches.expected, gap.before, gap.after);
}

// A batch left out at one place and drawn, the same, at another has moved: it is matched, taken
// out of both gaps, and said.
void findMoved(MatchedBatches& batches, std::vector<Gap>& gaps, std::vector<Departure>& found)
{
    const std::vector<Batch>& d = batches.expected;
    const std::vector<Batch>& s = batches.seen;
    for (Gap& from : gaps) {
        for (auto k = from.expected.begin(); k != from.expected.end();) {
            bool moved = false;
            for (Gap& to : gaps) {
                const auto match = std::find_if(to.seen.begin(), to.seen.end(), [&](std::size_t x) {
                    return sameBatch(d[*k], s[x]);
                });
                if (&to != &from && match != to.seen.end()) {
                    Departure departure;
                    departure.kind = Departure::Kind::moved;
                    departure.subject = d[*k].element;
                    departure.where = placeOf(batches, to);
                    departure.expectedWhere = placeOf(batches, from);
                    departure.seen = s[*match].begin;
                    departure.element = elementName(d[*k]);
                    departure.callSite = callSiteOf(s, *match);
                    found.push_back(departure);
                    batches.drawnBy[*match].push_back(*k);
                    to.seen.erase(match);
                    moved = true;
                    break;
                }
            }
            k = moved ? from.expected.erase(k) : k + 1;
        }
    }
}

// In each gap, an expected batch and a drawn one at the same place are the same element
// changed: all of them in order where the counts agree, else those of the same mode. Each
// expected batch is paired with the frame's batch that draws it, or with none; each batch of
// the frame left over with none. In drawing order.
std::vector<Pairing> pairGaps(MatchedBatches& batches, const std::vector<Gap>& gaps)
{
    const std::vector<Batch>& d = batches.expected;
    const std::vector<Batch>& s = batches.seen;
    std::vector<Pairing> pairings;
    for (const Gap& gap : gaps) {
        std::vector<std::size_t> unpaired = gap.seen;
        std::set<std::size_t> swallowedHere;
        for (auto at = gap.expected.begin(); at != gap.expected.end(); ++at) {
            const std::size_t k = *at;
            if (swallowedHere.count(k) > 0) {
                continue; // begun by a glBegin that OpenGL refused: said with the batch it joined
            }
            auto partner = unpaired.end();
            if (gap.expected.size() == gap.seen.size()) {
                partner = unpaired.begin();
            } else {
                Placeholders none;
                partner = std::find_if(unpaired.begin(), unpaired.end(), [&](std::size_t x) {
                    return sameCall(d[k].begin, s[x].begin, none);
                });
            }
            if (partner == unpaired.end()) {
                pairings.push_back({k, std::nullopt, {}, &gap});
                continue;
            }
            // The drawn batches before the partner are added ones.
            for (auto x = unpaired.begin(); x != partner; ++x) {
                pairings.push_back({std::nullopt, *x, {}, &gap});
            }
            // A batch not ended swallows the next ones: their glBegin is refused inside it.
            std::vector<const Batch*> swallowed;
            std::vector<std::size_t>& drawn = batches.drawnBy[*partner];
            drawn.insert(drawn.begin(), k);
            const BatchContent content = contentOf(s[*partner]);
            if (!content.refusedBegins.empty()) {
                const std::vector<Call> own(content.vertices.begin(),
                                            content.vertices.begin() +
                                                static_cast<long>(content.refusedAfter[0]));
                Placeholders none;
                auto next = at + 1;
                for (const Call& refused : content.refusedBegins) {
                    if (!sameCalls(d[k].inside, own, none) || next == gap.expected.end() ||
                        !sameCall(d[*next].begin, refused, none)) {
                        break;
                    }
                    swallowed.push_back(&d[*next]);
                    swallowedHere.insert(*next);
                    drawn.push_back(*next);
                    ++next;
                }
            }
            pairings.push_back({k, *partner, swallowed, &gap});
            unpaired.erase(unpaired.begin(), partner + 1);
        }
        for (const std::size_t x : unpaired) {
            pairings.push_back({std::nullopt, x, {}, &gap});
        }
    }
    return pairings;
}

// The elements that the frame's batches after batch x draw, up to the next batch that sets a
// colour, and those that x itself swallows: drawn in the colour that x sets.
std::vector<std::string> drawnAfter(const MatchedBatches& batches, std::size_t x)
{
    const std::vector<Batch>& s = batches.seen;
    const std::vector<std::vector<std::size_t>>& drawnBy = batches.drawnBy;
    std::vector<std::string> names;
    for (std::size_t swallowed = 1; swallowed < drawnBy[x].size(); ++swallowed) {
        names.push_back(elementName(batches.expected[drawnBy[x][swallowed]]));
    }
    const auto setsColour = [](const Call& each) { return each.name.rfind("glColor", 0) == 0; };
    for (std::size_t later = x + 1; later < s.size(); ++later) {
        if (std::any_of(s[later].state.begin(), s[later].state.end(), setsColour) ||
            std::any_of(s[later].inside.begin(), s[later].inside.end(), setsColour)) {
            break;
        }
        for (const std::size_t k : drawnBy[later]) {
            names.push_back(elementName(batches.expected[k]));
        }
    }
    return names;
}

// The elements drawn with the line width that the frame's batch x leaves: those it swallows, and
// those of the batches after it up to the next batch that sets a width and, where the frame sets
// none after it, the next frame's from its start, since the width stays set from one frame to
// the next. The line width changes only what is drawn as lines.
std::vector<std::string> widthAfter(const MatchedBatches& batches, std::size_t x)
{
    const std::vector<Batch>& s = batches.seen;
    const std::vector<std::vector<std::size_t>>& drawnBy = batches.drawnBy;
    std::vector<std::string> names;
    const auto name = [&](std::size_t k) {
        if (batches.expected[k].element == axesBatch) {
            // The picture tells the two axes of the one batch apart.
            for (const gallery::Element& axis : gallery::axes()) {
                names.push_back(axis.name);
            }
        } else {
            names.push_back(elementName(batches.expected[k]));
        }
    };
    const auto drawsLines = [&](std::size_t batch) {
        const std::vector<std::string>& mode = s[batch].begin.arguments;
        return !mode.empty() &&
               (mode[0] == "GL_LINES" || mode[0] == "GL_LINE_STRIP" || mode[0] == "GL_LINE_LOOP");
    };
    const auto setsWidth = [&](std::size_t batch) {
        return std::any_of(s[batch].state.begin(), s[batch].state.end(),
                           [](const Call& each) { return each.name == "glLineWidth"; });
    };
    for (std::size_t swallowed = 1; drawsLines(x) && swallowed < drawnBy[x].size(); ++swallowed) {
        name(drawnBy[x][swallowed]);
    }
    for (std::size_t step = 1; step < s.size(); ++step) {
        const std::size_t later = (x + step) % s.size();
        if (setsWidth(later)) {
            break;
        }
        if (drawsLines(later)) {
            std::for_each(drawnBy[later].begin(), drawnBy[later].end(), name);
        }
    }
    return names;
}

} // namespace

std::vector<Departure> departures(const std::vector<Call>& frame, const BatchedFrame& expected)
{
    const BatchedFrame seen = cutIntoBatches(frame);
    std::vector<Departure> found;
    Placeholders values;
    compareCalls(expected.setUp, seen.setUp, "the frame's set-up", true, values, found);

    MatchedBatches batches{expected.batches, seen.batches,
                           std::vector<std::vector<std::size_t>>(seen.batches.size())};
    std::vector<Gap> gaps = gapsBetweenAlike(batches);
    findMoved(batches, gaps, found);
    // All are paired before any is compared, since what the state of one reaches is said by the
    // batches of the frame that follow it.
    for (const Pairing& pairing : pairGaps(batches, gaps)) {
        if (pairing.expectedBatch && pairing.seenBatch) {
            const std::size_t x = *pairing.seenBatch;
            compareBatches(expected.batches[*pairing.expectedBatch], seen.batches[x],
                           drawnAfter(batches, x), widthAfter(batches, x), pairing.swallowed,
                           found);
        } else if (pairing.expectedBatch) {
            const Batch& missing = expected.batches[*pairing.expectedBatch];
            Departure departure;
            departure.kind = Departure::Kind::missing;
            departure.subject = missing.element;
            departure.expected = summary(missing);
            departure.expectedWhere = placeOf(batches, *pairing.gap);
            found.push_back(departure);
        } else {
            const Batch& added = seen.batches[*pairing.seenBatch];
            Departure departure;
            departure.kind = Departure::Kind::added;
            departure.subject = "a batch";
            departure.sent = summary(added);
            departure.where = placeOf(batches, *pairing.gap);
            departure.seen = added.begin;
            found.push_back(departure);
        }
    }
    compareCalls(expected.after, seen.after, "the frame's end", true, values, found);
    return found;
}

} // namespace trace
