// The words said about a departure of a traced frame from the expected one.
#include "departure_words.h"

#include <algorithm>

#include "call_comparison.h"
#include "dropped_calls.h"

namespace trace {

namespace {

// Where the set-up that the tests expect is written, and where the program's is.
constexpr const char* setUpSources = "the program's frame set-up (scene/display.cpp) and the one "
                                     "the tests expect (harness/calls/expected_calls.cpp)";
// Named by remedy() as soon as one departure concerns an element; the pair above is for departures
// that all lie in the set-up.
constexpr const char* gallerySources = "the program (scene/gallery.cpp) and the gallery's "
                                       "description (harness/gallery/gallery_description.cpp)";

} // namespace

// Goes by the last letter alone, so a singular name ending in s also gets just the apostrophe.
std::string possessive(const std::string& name)
{
    return !name.empty() && name.back() == 's' ? name + "'" : name + "'s";
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The test for the first name comes before the test for the last, so a single name, which
        // is both, gets no " and " in front. With three names the separators are "", ", " and "
        // and ".
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

// Takes names without their article, as elementName() gives them; "the quad" would come out as
// "the the quad".
std::string joinedElements(const std::vector<std::string>& names)
{
    std::vector<std::string> named;
    for (const std::string& each : names) {
        named.push_back("the " + each);
    }
    return joined(named);
}

std::string elementName(const Batch& batch)
{
    const std::string article = "the ";
    // rfind with position 0 can match only at the start, so it serves as a prefix test. A name
    // without the article is returned unchanged.
    return batch.element.rfind(article, 0) == 0 ? batch.element.substr(article.size())
                                                : batch.element;
}

std::string summary(const Batch& batch)
{
    return printed(batch.begin) + " with " + std::to_string(batch.inside.size()) +
           (batch.inside.size() == 1 ? " vertex" : " vertices");
}

// Compares the whole text, so it must be given the bare name: "glClear" is known, but a printed
// call with its arguments gets the empty string.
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

std::string placeInBatch(std::size_t verticesBefore, std::size_t vertices)
{
    // Tested first, so that a batch with no vertices (0 of 0) reads "before its first vertex" and
    // not "after its last vertex".
    if (verticesBefore == 0) {
        return "before its first vertex";
    }
    if (verticesBefore >= vertices) {
        return "after its last vertex";
    }
    // The count before the call is also the 1-based number of the vertex just before it: 2 of 5
    // gives "between its vertices 2 and 3".
    return "between its vertices " + std::to_string(verticesBefore) + " and " +
           std::to_string(verticesBefore + 1);
}

std::string effectInBatch(const Call& inside, std::size_t verticesBefore, std::size_t vertices,
                          const std::string& name, const std::vector<std::string>& drawnAfter)
{
    // Must come first: the phrases below all say what the call sets, and a refused call sets
    // nothing.
    if (!allowedBetweenBeginAndEnd(inside)) {
        return "OpenGL refuses it there (GL_INVALID_OPERATION), and it does nothing";
    }
    // verticesBefore is a count and vertices are numbered from 1, so the next one is the count
    // plus 1: after 2 of 5, the call acts from vertex 3 on. When the count reaches the total, no
    // vertex is left to take it.
    const std::string from =
        verticesBefore < vertices
            ? name + " takes it from its vertex " + std::to_string(verticesBefore + 1) + " on"
            : "no vertex of " + name + " follows it";
    if (inside.name.rfind("glColor", 0) == 0) {
        // An argument that is absent or is not a number compares unequal to 1.0, so it never
        // counts as one; "1" and "1.0" both do.
        const auto one = [&](std::size_t a) {
            return a < inside.arguments.size() && parseNumber(inside.arguments[a]) == 1.0;
        };
        if (one(0) && one(1) && one(2)) {
            return "it is a colour, white, the colour already set: it changes no pixel";
        }
        return "it is a colour, not a vertex: " + from +
               (drawnAfter.empty() ? ""
                                   : ", and so does everything drawn after it (" +
                                         joinedElements(drawnAfter) + ")") +
               ", until the next glColor call; no vertex changes";
    }
    if (inside.name.rfind("glNormal", 0) == 0) {
        return "it is a normal, not a vertex: " + from +
               ", and a normal changes pixels only where lighting is on; no vertex changes";
    }
    // Reached by the other calls that OpenGL accepts inside a batch.
    return "it is not a vertex: it sets what vertices carry, " + from +
           ", and what is drawn after it too; no vertex changes";
}

// Both indices, where given, must lie within expected: they are not checked here. The element
// names bring their own article into the phrase.
std::string between(const std::vector<Batch>& expected, std::optional<std::size_t> before,
                    std::optional<std::size_t> after)
{
    if (before && after) {
        return "between " + expected[*before].element + " and " + expected[*after].element;
    }
    if (before) {
        return "after " + expected[*before].element + ", the last";
    }
    if (after) {
        return "before " + expected[*after].element + ", the first";
    }
    return "alone";
}

std::string describe(const Departure& departure, const std::string& sentFrom)
{
    // The space is joined on here, so that a call with no known source leaves no double space or
    // gap before the comma.
    const std::string from = sentFrom.empty() ? "" : " " + sentFrom;
    switch (departure.kind) {
    case Departure::Kind::added:
        return "added: " + departure.sent + from + ", " + departure.where +
               ", is drawn by the program and is not in the gallery's description";
    case Departure::Kind::missing:
        return "missing: " + departure.subject + ", " + departure.expected + " " +
               departure.expectedWhere +
               " in the gallery's description, is not drawn by the program";
    case Departure::Kind::moved:
        // A moved batch is best found where its drawing function is called, so a known callSite
        // takes the main place and the glBegin's own line goes in brackets after it. Without one,
        // only the glBegin's line is given.
        return "moved: " + departure.subject + " is drawn " + departure.where + " by the program" +
               (departure.callSite.empty()
                    ? from
                    : ", called from " + departure.callSite +
                          (sentFrom.empty() ? "" : " (its glBegin " + sentFrom + ")")) +
               ", " + departure.expectedWhere + " in the gallery's description";
    case Departure::Kind::rule: return departure.subject + ": " + departure.sent;
    case Departure::Kind::changed: break;
    }
    // Only a changed departure gets this far, so the effect is said for that kind alone.
    const std::string effect = departure.effect.empty() ? "" : "; " + departure.effect;
    // Nothing expected means an extra call, so there is no second call to set against it.
    if (departure.expected.empty()) {
        return departure.subject + ": the program sends " + departure.sent + from +
               (departure.inSetUp ? ", which the tests do not expect"
                                  : ", which the gallery's description does not have") +
               effect;
    }
    return departure.subject + ": the program sends " + departure.sent + from +
           (departure.inSetUp ? ", the tests expect " : ", the gallery's description makes it ") +
           departure.expected + effect;
}

std::string pixelCause(const Departure& departure)
{
    // Needs no traced call, unlike the cases below, which check seen before they read it.
    if (!departure.swallowed.empty()) {
        return "no glEnd ends its batch, which runs on through " +
               joinedElements(departure.swallowed);
    }
    if (departure.seen && departure.seen->name.rfind("glColor", 0) == 0 &&
        !departure.drawnAfter.empty()) {
        return printed(*departure.seen) + madeAt(*departure.seen) +
               " sets the colour that it and what follows are drawn in";
    }
    // The width is OpenGL state that lasts until the next glLineWidth, hence "into the next
    // frame". If the program sends a glLineWidth, that call is named; otherwise the expected one
    // was left out, and the words name it and the call it should precede, as in "no glLineWidth(1)
    // before glBegin(GL_LINES)".
    if (departure.seen && !departure.drawnAfter.empty() &&
        (departure.expected.rfind("glLineWidth", 0) == 0 ||
         departure.sent.rfind("glLineWidth", 0) == 0)) {
        return (departure.sent.rfind("glLineWidth", 0) == 0
                    ? departure.sent + madeAt(*departure.seen) + " sets"
                    : "no " + departure.expected + " before " + printed(*departure.seen) +
                          madeAt(*departure.seen) + " leaves") +
               " the line width that it and what follows, into the next frame, are drawn at";
    }
    return "";
}

std::string remedy(const std::vector<Departure>& found)
{
    // One departure outside the set-up is enough to name the gallery's files, even when others are
    // in the set-up. An empty list gives the set-up's files.
    const bool gallery = std::any_of(found.begin(), found.end(),
                                     [](const Departure& each) { return !each.inSetUp; });
    // The choice yields a plain char pointer, which cannot be added to a literal, so it is made a
    // std::string first.
    return std::string(gallery ? gallerySources : setUpSources) +
           " must say the same: change the one that is wrong";
}

} // namespace trace
