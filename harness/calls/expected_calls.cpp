// The GL calls that the program's frame must make, made from the gallery's description.
#include "expected_calls.h"

#include <cstdio>
#include <string>
#include <utility>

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

} // namespace

BatchedFrame expectedBatchesOf(const std::vector<gallery::Element>& axes,
                               const std::vector<gallery::Element>& gallery)
{
    BatchedFrame frame;
    frame.setUp = parseListing(setUpCalls);
    std::vector<const gallery::Element*> bothAxes;
    for (const gallery::Element& axis : axes) {
        bothAxes.push_back(&axis);
    }
    if (!bothAxes.empty()) {
        frame.batches.push_back(batchOf(bothAxes, axesBatch));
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

const BatchedFrame& expectedBatches()
{
    static const BatchedFrame frame = expectedBatchesOf(gallery::axes(), gallery::elements());
    return frame;
}

const std::vector<Call>& expectedCalls()
{
    static const std::vector<Call> calls = flatten(expectedBatches());
    return calls;
}

} // namespace trace
