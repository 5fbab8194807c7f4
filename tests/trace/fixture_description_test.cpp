// The GL call fixture (expected_frame.calls) and the gallery's description
// (harness/gallery_description.cpp) are typed by hand, each from the numbers the program must
// draw, and neither is read from the other. Here they are held to the same elements in the
// same order: the same modes, the same vertices, the same line width and stipple. So a vertex
// moved, a mode changed or an element added in one of them alone fails, named.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_listing.h"
#include "expected_frame.h"
#include "gallery_description.h"

namespace {

using trace::Call;

// What one glBegin ... glEnd of a listing draws, with the line state set before it.
struct DrawnElement {
    std::string mode; // as glBegin is given it, e.g. "GL_LINE_LOOP"
    std::vector<expected::Vertex> vertices;
    int lineWidth = 1;
    std::uint16_t stipple = expected::solid; // solid while GL_LINE_STIPPLE is off
    int stippleFactor = 1;
    std::size_t line = 0; // of the glBegin, in the listing
    std::string problem;  // a call that this reading does not follow, if any
};

float number(const std::string& argument)
{
    return static_cast<float>(trace::parseNumber(argument).value_or(0.0));
}

// Follows the line state through the listing and collects every glBegin ... glEnd.
std::vector<DrawnElement> elementsOf(const std::vector<Call>& calls)
{
    std::vector<DrawnElement> elements;
    bool stippleOn = false;
    std::uint16_t pattern = expected::solid;
    int factor = 1;
    int width = 1;
    std::optional<DrawnElement> open;
    for (const Call& call : calls) {
        const auto& arguments = call.arguments;
        if (call.name == "glEnable" || call.name == "glDisable") {
            if (!arguments.empty() && arguments[0] == "GL_LINE_STIPPLE") {
                stippleOn = call.name == "glEnable";
            }
        } else if (call.name == "glLineStipple" && arguments.size() == 2) {
            factor = static_cast<int>(number(arguments[0]));
            pattern = static_cast<std::uint16_t>(number(arguments[1]));
        } else if (call.name == "glLineWidth" && arguments.size() == 1) {
            width = static_cast<int>(number(arguments[0]));
        } else if (call.name == "glBegin" && arguments.size() == 1) {
            open = DrawnElement{
                arguments[0],           {},        width, stippleOn ? pattern : expected::solid,
                stippleOn ? factor : 1, call.line, {}};
        } else if (call.name == "glVertex2f" || call.name == "glVertex3f") {
            if (!open) {
                continue;
            }
            open->vertices.push_back({number(arguments[0]), number(arguments[1])});
            if (arguments.size() == 3 && number(arguments[2]) != 0.0f) {
                open->problem = "line " + std::to_string(call.line) + ": z is not 0";
            }
        } else if (call.name == "glEnd" && open) {
            elements.push_back(*open);
            open.reset();
        }
    }
    return elements;
}

// The description's elements as the program sends them: the frame set-up draws both axes in
// one GL_LINES, the horizontal one first; each element of the gallery is one glBegin ... glEnd.
std::vector<DrawnElement> describedElements(std::vector<std::string>& names)
{
    std::vector<DrawnElement> elements;
    DrawnElement axes{"GL_LINES", {}, 1, expected::solid, 1, 0, {}};
    for (const expected::Element& axis : expected::axes()) {
        axes.vertices.insert(axes.vertices.end(), axis.vertices.begin(), axis.vertices.end());
    }
    elements.push_back(axes);
    names.emplace_back("axes");
    for (const expected::Element& element : expected::gallery()) {
        elements.push_back({expected::glName(element.mode),
                            element.vertices,
                            element.lineWidth,
                            element.stipple,
                            1,
                            0,
                            {}});
        names.push_back(element.name);
    }
    return elements;
}

std::string vertexText(const expected::Vertex& vertex)
{
    std::ostringstream text;
    text << '(' << vertex.x << ", " << vertex.y << ')';
    return text.str();
}

constexpr const char* fixFixtureOrDescription =
    "tests/trace/expected_frame.calls and harness/gallery_description.cpp are both typed from "
    "the numbers the program must draw: correct the one that is wrong";

// How the element the fixture draws differs from the one the description holds; empty when
// they are the same.
std::vector<std::string> differences(const DrawnElement& seen, const DrawnElement& wanted)
{
    std::vector<std::string> found;
    if (!seen.problem.empty()) {
        found.push_back(seen.problem);
    }
    if (seen.mode != wanted.mode) {
        found.push_back("the mode is " + seen.mode + " in the fixture, " + wanted.mode +
                        " in the description");
    }
    if (seen.lineWidth != wanted.lineWidth) {
        found.push_back("the line width is " + std::to_string(seen.lineWidth) +
                        " in the fixture, " + std::to_string(wanted.lineWidth) +
                        " in the description");
    }
    if (seen.stipple != wanted.stipple || seen.stippleFactor != 1) {
        std::ostringstream text;
        text << std::hex << std::showbase << "the stipple is " << seen.stipple << " at factor "
             << std::dec << seen.stippleFactor << " in the fixture, " << std::hex << wanted.stipple
             << " at factor 1 in the description (" << expected::solid << " is solid)";
        found.push_back(text.str());
    }
    if (seen.vertices.size() != wanted.vertices.size()) {
        found.push_back(std::to_string(seen.vertices.size()) + " vertices in the fixture, " +
                        std::to_string(wanted.vertices.size()) + " in the description");
        return found;
    }
    for (std::size_t v = 0; v < wanted.vertices.size(); ++v) {
        if (seen.vertices[v].x != wanted.vertices[v].x ||
            seen.vertices[v].y != wanted.vertices[v].y) {
            found.push_back("vertex " + std::to_string(v + 1) + " is " +
                            vertexText(seen.vertices[v]) + " in the fixture, " +
                            vertexText(wanted.vertices[v]) + " in the description");
        }
    }
    return found;
}

// Element by element in drawing order, up to the first that differs: after an element added to
// one side alone, every later pair would differ too, and the first says where.
TEST(ExpectedFrame, DrawsTheElementsOfTheGalleryDescriptionInOrder)
{
    std::vector<std::string> names;
    const std::vector<DrawnElement> described = describedElements(names);
    const std::vector<DrawnElement> listed = elementsOf(trace::expectedFrame());
    for (std::size_t i = 0; i < described.size() || i < listed.size(); ++i) {
        if (i >= listed.size()) {
            FAIL() << "the " << names[i] << " (" << described[i].mode
                   << ") is in the description, but the fixture has no glBegin for it; "
                   << fixFixtureOrDescription;
        }
        const std::string where = "the fixture's glBegin(" + listed[i].mode + ") at line " +
                                  std::to_string(listed[i].line);
        if (i >= described.size()) {
            FAIL() << where << " draws an element after the last of the description; "
                   << fixFixtureOrDescription;
        }
        const std::vector<std::string> found = differences(listed[i], described[i]);
        if (!found.empty()) {
            std::string list;
            for (const std::string& difference : found) {
                list += "\n  " + difference;
            }
            FAIL() << "element " << i + 1 << " of the frame, the " << names[i]
                   << " in the description, is not what " << where << " draws:" << list
                   << "\n(an element added, left out or moved in one of the two makes this the "
                      "first that differs); "
                   << fixFixtureOrDescription;
        }
    }
}

// The reading above, on a listing typed here: the line state before each glBegin is the one
// that element is drawn with, and the stipple pattern counts only while the stipple is on.
TEST(ExpectedFrame, ReadsEachElementWithTheLineStateSetBeforeIt)
{
    const std::vector<Call> listing = trace::parseListing("glLineStipple(1, 0x00FF)\n"
                                                          "glBegin(GL_LINES)\n"
                                                          "glVertex2f(0.5, 1)\n"
                                                          "glVertex2f(-0.5, 1)\n"
                                                          "glEnd()\n"
                                                          "glEnable(GL_LINE_STIPPLE)\n"
                                                          "glLineWidth(5)\n"
                                                          "glBegin(GL_LINE_LOOP)\n"
                                                          "glVertex3f(0.25, -0.125, 0)\n"
                                                          "glEnd()\n");
    const std::vector<DrawnElement> elements = elementsOf(listing);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[0].mode, "GL_LINES");
    EXPECT_EQ(elements[0].stipple, expected::solid);
    EXPECT_EQ(elements[0].lineWidth, 1);
    ASSERT_EQ(elements[0].vertices.size(), 2U);
    EXPECT_EQ(elements[0].vertices[1].x, -0.5f);
    EXPECT_EQ(elements[1].mode, "GL_LINE_LOOP");
    EXPECT_EQ(elements[1].stipple, 0x00FF);
    EXPECT_EQ(elements[1].lineWidth, 5);
    ASSERT_EQ(elements[1].vertices.size(), 1U);
    EXPECT_EQ(elements[1].vertices[0].y, -0.125f);
    EXPECT_EQ(elements[1].line, 8U);
}

} // namespace
