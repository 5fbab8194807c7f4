// How a traced frame is held to the expected one: on frames made here, with no X server, so that
// a trace test fails because of the program and not because of how it reads the trace. One slip
// in a frame must give one departure, named by the element and by what differs.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_batches.h"
#include "call_comparison.h"
#include "call_listing.h"
#include "departure_words.h"
#include "expected_calls.h"
#include "frame_departures.h"
#include "gallery_description.h"

namespace {

using gallery::Components;
using gallery::Mode;
using trace::Call;

Call call(const std::string& text)
{
    return trace::parseCall(text).value_or(Call{});
}

// The frame as a trace of the program at rest shows it: the view offset at 0.
std::vector<Call> tracedAtRest(const std::vector<Call>& expected)
{
    std::vector<Call> frame = expected;
    for (Call& each : frame) {
        if (each.name == "glTranslatef") {
            each = call("glTranslatef(0, 0, 0)");
        }
    }
    return frame;
}

TEST(ExpectedCalls, AreTheSetUpTheAxesAndEveryElementOfTheGalleryInOrder)
{
    const trace::BatchedFrame& frame = trace::expectedBatches();
    ASSERT_EQ(frame.batches.size(), 1 + gallery::elements().size());
    for (std::size_t i = 0; i < gallery::elements().size(); ++i) {
        EXPECT_EQ(frame.batches[i + 1].element, "the " + gallery::elements()[i].name);
        EXPECT_EQ(frame.batches[i + 1].inside.size(), gallery::elements()[i].vertices.size());
    }
    EXPECT_TRUE(trace::departures(tracedAtRest(trace::expectedCalls())).empty());
}

// A gallery of these tests' own, shaped like the program's, so that the cases below hold
// whatever the program's gallery holds.
const trace::BatchedFrame& sampleFrame()
{
    constexpr Components xyz = Components::xyz;
    static const trace::BatchedFrame frame = trace::expectedBatchesOf(
        {
            {"horizontal axis", Mode::lines, {{-1.0f, 0.0f}, {1.0f, 0.0f}}, xyz},
            {"vertical axis", Mode::lines, {{0.0f, -1.0f}, {0.0f, 1.0f}}, xyz},
        },
        {
            {"dashed line, width 1",
             Mode::lines,
             {{-0.1f, 0.9f}, {-1.0f, 0.9f}},
             Components::xy,
             1,
             0x00FF},
            {"dotted line, width 5",
             Mode::lines,
             {{-0.1f, 0.7f}, {-1.0f, 0.7f}},
             Components::xy,
             5,
             0x0101},
            {"letter E", Mode::lines, {{-1.0f, 0.4f}, {-1.0f, 0.1f}}},
            {"line strip",
             Mode::lineStrip,
             {{-0.6f, 0.3f}, {-0.3f, 0.2f}, {-0.65f, 0.2f}, {-0.4f, 0.05f}}},
            {"line loop",
             Mode::lineLoop,
             {{-0.65f, 0.45f}, {-0.1f, 0.4f}, {-0.1f, 0.1f}, {-0.4f, 0.4f}}},
            {"ten points", Mode::points, {{0.1f, 0.1f}, {0.1f, 0.2f}}, xyz},
            {"triangle", Mode::triangles, {{0.2f, 1.0f}, {0.5f, 1.0f}, {0.35f, 0.6f}}, xyz},
            {"triangle fan", Mode::triangleFan, {{0.5f, 0.5f}, {0.5f, 0.7f}, {0.6f, 0.6f}}, xyz},
        });
    return frame;
}

// That frame with one slip made in it, and the one departure that it must give.
struct SlipCase {
    const char* name;
    std::function<void(std::vector<Call>&)> slip;
    trace::Departure::Kind kind;
    const char* subject; // what the departure must be about
    const char* message; // a part of its message
};

void PrintTo(const SlipCase& slip, std::ostream* out)
{
    *out << slip.name;
}

// The position in the frame of the first call with this text, from a position on.
std::vector<Call>::iterator find(std::vector<Call>& frame, const std::string& text,
                                 std::size_t from = 0)
{
    return std::find_if(frame.begin() + static_cast<long>(from), frame.end(),
                        [&](const Call& call) { return trace::printed(call) == text; });
}

// The calls of a batch, from its first state call to its glEnd, by the text of its glBegin.
std::vector<Call> batchCalls(std::vector<Call>& frame, const std::string& begin)
{
    const auto first = find(frame, begin);
    const auto end = find(frame, "glEnd()", static_cast<std::size_t>(first - frame.begin()));
    return {first, end + 1};
}

void erase(std::vector<Call>& frame, const std::vector<Call>& calls)
{
    const auto first = find(frame, trace::printed(calls.front()));
    frame.erase(first, first + static_cast<long>(calls.size()));
}

using Kind = trace::Departure::Kind;

const SlipCase slipCases[] = {
    {"AVertex",
     [](std::vector<Call>& frame) {
         *find(frame, "glVertex2f(-0.3, 0.2)") = call("glVertex2f(-0.3, 0.225)");
     },
     Kind::changed, "the line strip's vertex 2",
     "the program sends glVertex2f(-0.3, 0.225), the gallery's description makes it "
     "glVertex2f(-0.3, 0.2)"},
    {"AVertexOfAnElementNamedInThePlural",
     [](std::vector<Call>& frame) {
         *find(frame, "glVertex3f(-1, 0, 0)") = call("glVertex3f(-0.9, 0, 0)");
     },
     Kind::changed, "the axes' vertex 1",
     "the program sends glVertex3f(-0.9, 0, 0), the gallery's description makes it "
     "glVertex3f(-1, 0, 0)"},
    {"AVertexAddedToAnElementNamedInThePlural",
     [](std::vector<Call>& frame) {
         const auto last = find(frame, "glVertex3f(0.1, 0.2, 0)");
         frame.insert(last + 1, call("glVertex3f(0.1, 0.3, 0)"));
     },
     Kind::changed, "the ten points' vertex count", "the program sends 3 vertices"},
    {"AVertexForm",
     [](std::vector<Call>& frame) {
         *find(frame, "glVertex3f(0.35, 0.6, 0)") = call("glVertex2f(0.35, 0.6)");
     },
     Kind::changed, "the triangle's vertex 3", "glVertex2f(0.35, 0.6)"},
    {"AMode",
     [](std::vector<Call>& frame) {
         *find(frame, "glBegin(GL_TRIANGLE_FAN)") = call("glBegin(GL_POLYGON)");
     },
     Kind::changed, "the triangle fan's mode", "sends glBegin(GL_POLYGON)"},
    {"AStateCallLeftOut",
     [](std::vector<Call>& frame) { frame.erase(find(frame, "glDisable(GL_LINE_STIPPLE)")); },
     Kind::changed, "the state calls before the letter E, call 2",
     "the program sends no glDisable(GL_LINE_STIPPLE) after glLineWidth(1), the gallery's "
     "description makes it glDisable(GL_LINE_STIPPLE)"},
    {"AStipplePattern",
     [](std::vector<Call>& frame) {
         *find(frame, "glLineStipple(1, 0x00FF)") = call("glLineStipple(2, 255)");
     },
     Kind::changed, "the state calls before the dashed line, width 1, call 2",
     "the program sends glLineStipple(2, 0x00FF), the gallery's description makes it "
     "glLineStipple(1, 0x00FF)"},
    {"AnAddedBatch",
     [](std::vector<Call>& frame) {
         const auto strip = find(frame, "glBegin(GL_LINE_STRIP)");
         frame.insert(strip, {call("glBegin(GL_LINE_STRIP)"), call("glVertex2f(-0.6, 0.3)"),
                              call("glVertex2f(-0.5, 0.35)"), call("glEnd()")});
     },
     Kind::added, "a batch",
     "added: glBegin(GL_LINE_STRIP) with 2 vertices, between the letter E and the line strip"},
    {"AMissingBatch",
     [](std::vector<Call>& frame) { erase(frame, batchCalls(frame, "glBegin(GL_LINE_LOOP)")); },
     Kind::missing, "the line loop",
     "missing: the line loop, glBegin(GL_LINE_LOOP) with 4 vertices between the line strip and "
     "the ten points"},
    {"TwoBatchesSwapped",
     [](std::vector<Call>& frame) {
         const std::vector<Call> loop = batchCalls(frame, "glBegin(GL_LINE_LOOP)");
         erase(frame, loop);
         frame.insert(find(frame, "glBegin(GL_LINE_STRIP)"), loop.begin(), loop.end());
     },
     Kind::moved, "the line", "moved: "},
    {"TheView",
     [](std::vector<Call>& frame) {
         *find(frame, "glOrtho(-1.1, 1.1, -1.1, 1.1, -1, 1)") =
             call("glOrtho(-1.2, 1.2, -1.2, 1.2, -1, 1)");
     },
     Kind::changed, "the frame's set-up, call 3", "the tests expect glOrtho(-1.1"},
    // A colour inside a batch is a colour, not a vertex: no vertex is said to change, and what
    // is drawn after it in that colour is named.
    {"AColourInsideABatch",
     [](std::vector<Call>& frame) {
         frame.insert(find(frame, "glBegin(GL_LINE_LOOP)") + 1, call("glColor3f(0, 0, 0)"));
     },
     Kind::changed, "the line loop, before its first vertex",
     "the program sends glColor3f(0, 0, 0), which the gallery's description does not have; it is "
     "a colour, not a vertex: the line loop takes it from its vertex 1 on, and so does "
     "everything drawn after it (the ten points, the triangle and the triangle fan), until the "
     "next glColor call; no vertex changes"},
    {"ANormalAfterTheLastVertex",
     [](std::vector<Call>& frame) {
         frame.insert(find(frame, "glVertex2f(-0.4, 0.05)") + 1, call("glNormal3f(0, 0, 1)"));
     },
     Kind::changed, "the line strip, after its last vertex",
     "it is a normal, not a vertex: no vertex of the line strip follows it"},
    // A glBegin that OpenGL refuses is no batch of its own: the one open goes on.
    {"AGlBeginTwice",
     [](std::vector<Call>& frame) {
         const auto points = find(frame, "glBegin(GL_POINTS)");
         frame.insert(points + 1, *points);
     },
     Kind::rule, "the ten points",
     "glBegin(GL_POINTS) comes while the batch of glBegin(GL_POINTS) is still open: OpenGL "
     "refuses it (GL_INVALID_OPERATION), and that batch goes on and draws the ten points"},
    // A glEnd left out: the batch runs on through the next, which is not missing but swallowed.
    {"AGlEndLeftOut",
     [](std::vector<Call>& frame) {
         frame.erase(
             find(frame, "glEnd()",
                  static_cast<std::size_t>(find(frame, "glBegin(GL_LINE_LOOP)") - frame.begin())));
     },
     Kind::changed, "the line loop's glEnd",
     "so its batch runs on: OpenGL refuses glBegin(GL_POINTS), which begins the ten points "
     "(GL_INVALID_OPERATION), their vertices join the line loop's batch, and the glEnd ends it"},
    // The frame's own calls: each left out is said with what it is for.
    {"NoFlush", [](std::vector<Call>& frame) { frame.pop_back(); }, Kind::changed,
     "the frame's end, call 1",
     "the program sends no glFlush(), the tests expect glFlush(); glFlush hands the frame to the "
     "window, and a single-buffered window is shown nothing without it"},
    {"NoFlushBeforeTheWindowSystemsCalls",
     [](std::vector<Call>& frame) {
         frame.back() = call("glXMakeContextCurrent(0x55, 4194306, 4194306, 0x56) = True");
     },
     Kind::changed, "the frame's end, call 1", "the program sends no glFlush()"},
    {"NoClear", [](std::vector<Call>& frame) { frame.erase(frame.begin()); }, Kind::changed,
     "the frame's set-up, call 1",
     "the program sends no glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) before "
     "glLoadIdentity(), the tests expect glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); "
     "glClear wipes the last frame: without it each frame is drawn over the one before, which a "
     "still picture hides and panning with the arrow keys shows"},
};

// Each departure on a line of its own, for a failure's message.
std::string said(const std::vector<trace::Departure>& found)
{
    std::string lines;
    for (const trace::Departure& departure : found) {
        lines += "\n  " + trace::describe(departure);
    }
    return lines;
}

class Slip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(Slip, GivesOneDepartureNamedByTheElementAndWhatDiffers)
{
    std::vector<Call> frame = tracedAtRest(trace::flatten(sampleFrame()));
    GetParam().slip(frame);
    const std::vector<trace::Departure> found = trace::departures(frame, sampleFrame());
    const std::string all = said(found);
    ASSERT_EQ(found.size(), 1U) << all;
    EXPECT_EQ(found[0].kind, GetParam().kind) << all;
    EXPECT_EQ(found[0].subject.rfind(GetParam().subject, 0), 0U) << all;
    EXPECT_NE(trace::describe(found[0]).find(GetParam().message), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, Slip, ::testing::ValuesIn(slipCases),
                         [](const ::testing::TestParamInfo<SlipCase>& slip) {
                             return std::string(slip.param.name);
                         });

// The departures of a frame of filled shapes with one slip, all in one text.
std::string departuresWith(const std::function<void(std::vector<Call>&)>& slip)
{
    static const trace::BatchedFrame filled = trace::expectedBatchesOf(
        {}, {
                {"pentagon",
                 Mode::polygon,
                 {{0.0f, 0.0f}, {0.6f, -0.05f}, {0.9f, -0.25f}, {0.5f, -0.55f}, {0.2f, -0.35f}},
                 Components::xyz},
                {"quad strip",
                 Mode::quadStrip,
                 {{0.0f, 0.0f},
                  {0.2f, 0.0f},
                  {0.0f, -0.2f},
                  {0.2f, -0.2f},
                  {0.0f, -0.4f},
                  {0.2f, -0.4f}},
                 Components::xyz},
                {"triangle",
                 Mode::triangles,
                 {{0.0f, 0.5f}, {0.3f, 0.5f}, {0.15f, 0.1f}},
                 Components::xyz},
            });
    std::vector<Call> frame = tracedAtRest(trace::flatten(filled));
    slip(frame);
    std::string all;
    for (const trace::Departure& departure : trace::departures(frame, filled)) {
        all += trace::describe(departure) + "\n";
    }
    return all;
}

void swap(std::vector<Call>& frame, const std::string& one, const std::string& other)
{
    std::iter_swap(find(frame, one), find(frame, other));
}

// Vertices that break their mode's rule are said with the rule, not only vertex by vertex.
TEST(Departures, NameTheRuleThatTheVerticesBreak)
{
    const std::string crossed = departuresWith([](std::vector<Call>& frame) {
        swap(frame, "glVertex3f(0.6, -0.05, 0)", "glVertex3f(0.9, -0.25, 0)");
    });
    EXPECT_NE(crossed.find("the pentagon's outline: the outline of a GL_POLYGON must be convex, "
                           "and the program's vertices make one that crosses itself: OpenGL "
                           "leaves the fill of any other outline undefined, so what shows is "
                           "this driver's choice"),
              std::string::npos)
        << crossed;

    const std::string quad = departuresWith([](std::vector<Call>& frame) {
        swap(frame, "glVertex3f(0, -0.4, 0)", "glVertex3f(0.2, -0.4, 0)");
    });
    EXPECT_NE(quad.find("the quad strip's quad 2: each quad of a GL_QUAD_STRIP must be convex, "
                        "and the program's vertices 3, 4, 6 and 5 make one that crosses itself"),
              std::string::npos)
        << quad;
    EXPECT_EQ(quad.find("quad 1"), std::string::npos) << quad;

    const std::string flat = departuresWith([](std::vector<Call>& frame) {
        *find(frame, "glVertex3f(0.15, 0.1, 0)") = call("glVertex3f(0.6, 0.5, 0)");
    });
    EXPECT_NE(flat.find("the triangle's triangle 1: the program's vertices 1, 2 and 3 lie on one "
                        "line, so the triangle has no area and OpenGL draws nothing of it"),
              std::string::npos)
        << flat;

    const std::string moved = departuresWith([](std::vector<Call>& frame) {
        *find(frame, "glVertex3f(0.5, -0.55, 0)") = call("glVertex3f(0.5, -0.6, 0)");
    });
    EXPECT_EQ(moved.find("convex"), std::string::npos) << "a convex pentagon still: " << moved;
}

// A batch drawn by a function of its own is moved where that function is called: that line is
// named, with its glBegin's.
TEST(Departures, NameTheCallSiteOfAMovedBatch)
{
    std::vector<Call> frame = tracedAtRest(trace::flatten(sampleFrame()));
    const std::vector<Call> loop = batchCalls(frame, "glBegin(GL_LINE_LOOP)");
    erase(frame, loop);
    frame.insert(find(frame, "glBegin(GL_LINE_STRIP)"), loop.begin(), loop.end());
    for (Call& each : frame) {
        if (each.name == "glBegin") {
            each.function = trace::printed(each); // one function for each batch
            each.calledFrom = "scene/gallery.cpp line " + std::to_string(&each - frame.data());
        }
    }
    const std::vector<trace::Departure> found = trace::departures(frame, sampleFrame());
    ASSERT_EQ(found.size(), 1U);
    ASSERT_TRUE(found[0].seen);
    const std::string site = found[0].seen->calledFrom;
    ASSERT_FALSE(site.empty());
    const std::string said = trace::describe(found[0], "from L9");
    EXPECT_NE(said.find(", called from " + site + " (its glBegin from L9), "), std::string::npos)
        << said;

    // Where one function draws several batches, the glBegin's own line is the place.
    for (Call& each : frame) {
        each.function = each.name == "glBegin" ? "drawGallery()" : "";
    }
    const std::string inline_ =
        trace::describe(trace::departures(frame, sampleFrame()).at(0), "from L9");
    EXPECT_EQ(inline_.find("called from"), std::string::npos) << inline_;
    EXPECT_NE(inline_.find("by the program from L9, "), std::string::npos) << inline_;
}

// A line width left as it was, or changed, accounts for the pixels of the lines drawn after it,
// into the next frame up to the next glLineWidth; what is not drawn as lines takes none.
TEST(Departures, GiveTheLinesDrawnAtALineWidthToTheWidth)
{
    using Names = std::vector<std::string>;
    std::vector<Call> leftOut = tracedAtRest(trace::flatten(sampleFrame()));
    leftOut.erase(find(leftOut, "glLineWidth(1)"));
    std::vector<Call> changed = tracedAtRest(trace::flatten(sampleFrame()));
    *find(changed, "glLineWidth(1)") = call("glLineWidth(3)");
    for (const auto& [frame, cause] :
         {std::pair{leftOut, "no glLineWidth(1) before glDisable(GL_LINE_STIPPLE) leaves"},
          std::pair{changed, "glLineWidth(3) sets"}}) {
        const std::vector<trace::Departure> found = trace::departures(frame, sampleFrame());
        ASSERT_EQ(found.size(), 1U) << cause;
        EXPECT_EQ(found[0].element, "letter E");
        EXPECT_EQ(found[0].drawnAfter, (Names{"line strip", "line loop", "horizontal axis",
                                              "vertical axis", "dashed line, width 1"}))
            << cause;
        EXPECT_EQ(
            trace::pixelCause(found[0]),
            std::string(cause) +
                " the line width that it and what follows, into the next frame, are drawn at");
    }
}

// A colour, inside a batch or before it, accounts for the pixels of what is drawn after it.
TEST(Departures, GiveTheElementsDrawnInAColourToTheColour)
{
    using Names = std::vector<std::string>;
    for (const std::size_t after : {0U, 1U}) {
        std::vector<Call> frame = tracedAtRest(trace::flatten(sampleFrame()));
        frame.insert(find(frame, "glBegin(GL_LINE_LOOP)") + static_cast<long>(after),
                     call("glColor3f(0, 0, 0)"));
        const std::vector<trace::Departure> found = trace::departures(frame, sampleFrame());
        ASSERT_EQ(found.size(), 1U) << (after == 0 ? "before the batch" : "inside the batch");
        EXPECT_EQ(found[0].element, "line loop");
        EXPECT_EQ(found[0].drawnAfter, (Names{"ten points", "triangle", "triangle fan"}));
        EXPECT_EQ(trace::pixelCause(found[0]),
                  "glColor3f(0, 0, 0) sets the colour that it and what follows are drawn in");
        if (after == 0) {
            EXPECT_EQ(trace::describe(found[0]),
                      "the state calls before the line loop, call 1: the program sends "
                      "glColor3f(0, 0, 0), which the gallery's description does not have; it "
                      "sets the colour that the line loop and everything drawn after it (the ten "
                      "points, the triangle and the triangle fan) are drawn in, until the next "
                      "glColor call");
        }
    }
}

// What a colour or a line width is carried on to follows the frame's own batches: a batch added
// after it is no element of the gallery, and the elements after that are named as the batches
// that draw them, not by their place in the gallery.
TEST(Departures, GiveTheStateToTheBatchesThatFollowItInTheFrame)
{
    using Names = std::vector<std::string>;
    const std::vector<Call> added = {call("glBegin(GL_LINES)"), call("glVertex2f(0.9, 0.9)"),
                                     call("glVertex2f(0.8, 0.9)"), call("glEnd()")};
    const auto withAddedBatch = [&](std::vector<Call>& frame) {
        frame.insert(find(frame, "glBegin(GL_LINE_LOOP)"), added.begin(), added.end());
    };
    const auto about = [](const std::vector<trace::Departure>& found, const std::string& element) {
        return std::find_if(found.begin(), found.end(), [&](const trace::Departure& each) {
            return each.element == element && !each.drawnAfter.empty();
        });
    };

    // The line strip in red, an added batch after it, and white again from the triangle on.
    std::vector<Call> coloured = tracedAtRest(trace::flatten(sampleFrame()));
    coloured.insert(find(coloured, "glBegin(GL_LINE_STRIP)"), call("glColor3f(1, 0, 0)"));
    withAddedBatch(coloured);
    coloured.insert(find(coloured, "glBegin(GL_TRIANGLES)"), call("glColor3f(1, 1, 1)"));
    const std::vector<trace::Departure> colour = trace::departures(coloured, sampleFrame());
    std::string all = said(colour);
    ASSERT_EQ(colour.size(), 3U) << all;
    const auto red = about(colour, "line strip");
    ASSERT_NE(red, colour.end()) << all;
    EXPECT_EQ(red->drawnAfter, (Names{"line loop", "ten points"})) << all;

    // The letter E's line width changed, and an added batch of lines after the line strip.
    std::vector<Call> widened = tracedAtRest(trace::flatten(sampleFrame()));
    *find(widened, "glLineWidth(1)") = call("glLineWidth(3)");
    withAddedBatch(widened);
    const std::vector<trace::Departure> width = trace::departures(widened, sampleFrame());
    all = said(width);
    ASSERT_EQ(width.size(), 2U) << all;
    const auto wide = about(width, "letter E");
    ASSERT_NE(wide, width.end()) << all;
    EXPECT_EQ(wide->drawnAfter, (Names{"line strip", "line loop", "horizontal axis",
                                       "vertical axis", "dashed line, width 1"}))
        << all;
}

// A frame call that is there, with other arguments, is not said to be missing.
TEST(Departures, SayWhatAFrameCallIsForOnlyWhereItIsNotThere)
{
    std::vector<Call> frame = tracedAtRest(trace::flatten(sampleFrame()));
    frame.front() = call("glClear(GL_COLOR_BUFFER_BIT)");
    const std::vector<trace::Departure> found = trace::departures(frame, sampleFrame());
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(trace::describe(found[0]),
              "the frame's set-up, call 1: the program sends glClear(GL_COLOR_BUFFER_BIT), the "
              "tests expect glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)");
}

TEST(Departures, AcceptAnyViewOffsetAndSayWhichFilesMustAgree)
{
    std::vector<Call> frame = tracedAtRest(trace::flatten(sampleFrame()));
    *find(frame, "glTranslatef(0, 0, 0)") = call("glTranslatef(0.3, -0.2, 0)");
    EXPECT_TRUE(trace::departures(frame, sampleFrame()).empty());

    *find(frame, "glVertex2f(-0.3, 0.2)") = call("glVertex2f(-0.3, 0.225)");
    const std::string remedy = trace::remedy(trace::departures(frame, sampleFrame()));
    EXPECT_NE(remedy.find("scene/gallery.cpp"), std::string::npos) << remedy;
    EXPECT_NE(remedy.find("harness/gallery/gallery_description.cpp"), std::string::npos) << remedy;
}

} // namespace
