// The frame that the gallery's description makes, on descriptions made here, with no X server,
// so that a trace test fails because of the program and not because of how it reads the
// description.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_comparison.h"
#include "call_listing.h"
#include "expected_calls.h"
#include "gallery_description.h"

namespace {

using gallery::Components;
using gallery::Element;
using gallery::Mode;
using trace::Call;

// Gives one printed string per call, in call order, so a single EXPECT_EQ on the result checks the
// number of calls, their order, their names and their arguments, and a failure shows them as
// readable text.
std::vector<std::string> texts(const std::vector<Call>& calls)
{
    std::vector<std::string> result;
    for (const Call& call : calls) {
        result.push_back(trace::printed(call));
    }
    return result;
}

// A line state a batch, to see the state calls that each change of it takes.
TEST(ExpectedCalls, MakesTheStateCallsOfEachElementsLineState)
{
    // The values after the vertices are the components sent, the line width and the stipple
    // pattern. The first and last elements leave them out and so stand for the default state,
    // width 1 and no stipple.
    const std::vector<Element> gallery = {
        {"solid", Mode::lines, {{0.0f, 0.0f}, {1.0f, 0.0f}}},
        {"dashed", Mode::lines, {{0.0f, 0.1f}, {1.0f, 0.1f}}, Components::xy, 1, 0x00FF},
        {"dashed wide", Mode::lines, {{0.0f, 0.2f}, {1.0f, 0.2f}}, Components::xy, 5, 0x00FF},
        {"dotted wide", Mode::lines, {{0.0f, 0.3f}, {1.0f, 0.3f}}, Components::xy, 5, 0x0101},
        {"solid again", Mode::lines, {{0.0f, 0.4f}, {1.0f, 0.4f}}},
    };
    const trace::BatchedFrame frame = trace::expectedBatchesOf({}, gallery);
    // The batches are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(frame.batches.size(), gallery.size()) << "no axes, no batch for them";
    using Texts = std::vector<std::string>;
    EXPECT_EQ(texts(frame.batches[0].state), Texts{});
    EXPECT_EQ(texts(frame.batches[1].state),
              (Texts{"glEnable(GL_LINE_STIPPLE)", "glLineStipple(1, 0x00FF)"}));
    // Going from width 1 to 5 adds glLineWidth. The stipple is already enabled, so no second
    // glEnable is expected, yet glLineStipple is.
    EXPECT_EQ(texts(frame.batches[2].state), (Texts{"glLineWidth(5)", "glLineStipple(1, 0x00FF)"}))
        << "the same pattern, set again";
    // The width stays at 5, so only the new pattern is sent.
    EXPECT_EQ(texts(frame.batches[3].state), (Texts{"glLineStipple(1, 0x0101)"}));
    // Going back to solid turns the stipple off and sends no new pattern, while the width has to
    // be set back to 1 explicitly.
    EXPECT_EQ(texts(frame.batches[4].state),
              (Texts{"glLineWidth(1)", "glDisable(GL_LINE_STIPPLE)"}));
}

TEST(ExpectedCalls, SendsTheAxesInOneBatchAndEachVertexAsItsElementDoes)
{
    // GL_LINES pairs its vertices independently, so the two axes can share one batch of four
    // vertices without a segment joining them.
    const std::vector<Element> axes = {
        {"across", Mode::lines, {{-1.0f, 0.0f}, {1.0f, 0.0f}}, Components::xyz},
        {"up", Mode::lines, {{0.0f, -1.0f}, {0.0f, 1.0f}}, Components::xyz},
    };
    // The first element leaves its components at the default and is expected as glVertex2f; the
    // second asks for xyz and gets a z of 0.
    const std::vector<Element> gallery = {
        {"flat", Mode::lineStrip, {{-0.124f, 0.35f}, {0.1f, 0.8000001f}}},
        {"solid", Mode::polygon, {{0.5f, -0.25f}, {0.7f, -0.3f}, {1.0f, -0.5f}}, Components::xyz},
    };
    const trace::BatchedFrame frame = trace::expectedBatchesOf(axes, gallery);
    // One batch for both axes and one for each of the two gallery elements.
    ASSERT_EQ(frame.batches.size(), 3U);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(frame.batches[0].element, "the axes");
    EXPECT_EQ(trace::printed(frame.batches[0].begin), "glBegin(GL_LINES)");
    EXPECT_EQ(texts(frame.batches[0].inside),
              (Texts{"glVertex3f(-1, 0, 0)", "glVertex3f(1, 0, 0)", "glVertex3f(0, -1, 0)",
                     "glVertex3f(0, 1, 0)"}));
    EXPECT_EQ(frame.batches[1].element, "the flat");
    EXPECT_EQ(trace::printed(frame.batches[1].begin), "glBegin(GL_LINE_STRIP)");
    // Seven significant digits, as apitrace prints a float.
    EXPECT_EQ(texts(frame.batches[1].inside),
              (Texts{"glVertex2f(-0.124, 0.35)", "glVertex2f(0.1, 0.8000001)"}));
    EXPECT_EQ(trace::printed(frame.batches[2].begin), "glBegin(GL_POLYGON)");
    EXPECT_EQ(texts(frame.batches[2].inside).front(), "glVertex3f(0.5, -0.25, 0)");
    EXPECT_EQ(texts(frame.setUp).front(), "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)");
    EXPECT_EQ(texts(frame.after), (Texts{"glFlush()"}));
}

TEST(ExpectedCalls, HoldTheFrameFromClearToFlush)
{
    const auto& frame = trace::expectedCalls();
    // Calling front() or back() on an empty vector is undefined, so the test stops here if there
    // are no calls.
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.front().name, "glClear");
    EXPECT_EQ(frame.back().name, "glFlush");
}

} // namespace
