// The dump parser, the frame cut and the call comparison on hand-written listings, so that a
// trace test fails because of the program and not because of the way it reads the trace.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_comparison.h"
#include "call_listing.h"

namespace {

using trace::Call;
using trace::parseCall;

// Arguments and result stay text at this stage, so "0x55d0" keeps its hex form; turning them into
// numbers is left to parseNumber(). ASSERT_TRUE stops the test when nothing was parsed, so that
// the lines below never reach through an empty result.
TEST(ParseCall, ReadsNameArgumentsAndResult)
{
    const auto call = parseCall("glXMakeContextCurrent(0x55d0, 2097154, 2097155, 0x55e8) = True");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "glXMakeContextCurrent");
    EXPECT_EQ(call->arguments,
              (std::vector<std::string>{"0x55d0", "2097154", "2097155", "0x55e8"}));
    EXPECT_EQ(call->result, "True");
}

// The note leaves the call's text altogether, together with the blank and the slashes before it. A
// call that prints no " = " has an empty result, not a missing one.
TEST(ParseCall, KeepsATrailingCommentApartAsTheTracersNote)
{
    const auto call = parseCall("glViewport(0, 0, 600, 601) // fake");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"0", "0", "600", "601"}));
    EXPECT_EQ(call->result, "");
    EXPECT_EQ(call->text, "glViewport(0, 0, 600, 601)");
    EXPECT_EQ(call->note, "fake");
}

// Commas inside braces do not separate arguments: cut at every comma, this call would have eight
// arguments instead of four. arrayElements() then opens one such argument on request.
TEST(ParseCall, KeepsArraysAndNestedResultsWhole)
{
    const auto call = parseCall("glXChooseFBConfig(0x5a, 0, {GLX_RED_SIZE, 1, GLX_BLUE_SIZE, 2, "
                                "0}, &390) = {0x61, 0x62}");
    ASSERT_TRUE(call);
    ASSERT_EQ(call->arguments.size(), 4u);
    EXPECT_EQ(call->arguments[2], "{GLX_RED_SIZE, 1, GLX_BLUE_SIZE, 2, 0}");
    EXPECT_EQ(trace::arrayElements(call->arguments[2]),
              (std::vector<std::string>{"GLX_RED_SIZE", "1", "GLX_BLUE_SIZE", "2", "0"}));
    EXPECT_EQ(call->result, "{0x61, 0x62}");

    // This result holds " = " three times itself, so it has to begin after the call's closing
    // parenthesis: cut at the last " = ", it would shrink to "24}".
    const auto visual = parseCall("glXGetVisualFromFBConfig(0x5a, 0x61) = &{visual = 0x7f, "
                                  "visualid = 949, depth = 24}");
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->result, "&{visual = 0x7f, visualid = 949, depth = 24}");
}

// Empty parentheses give no arguments at all, rather than one argument that is an empty string.
TEST(ParseCall, ReadsACallWithoutArguments)
{
    const auto call = parseCall("glFlush()");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "glFlush");
    EXPECT_TRUE(call->arguments.empty());
}

// The third line holds " = " and quoted text, yet it is a comment from its start and must not pass
// for a call. The quotes in the message make an empty line and a blank one distinguishable when
// the test fails.
TEST(ParseCall, SkipsLinesThatHoldNoCall)
{
    for (const char* line : {"", "   ", "// process.name = \"/usr/bin/demo\"", "# a comment"}) {
        EXPECT_FALSE(parseCall(line)) << '"' << line << '"';
    }
}

TEST(ParseListing, NumbersTheLinesOfTheListing)
{
    const auto calls = trace::parseListing("// process.name = \"x\"\nglClear(0)\n\nglFlush()\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].line, 2u);
    EXPECT_EQ(calls[1].line, 4u);
}

// Hex and decimal forms meet in one value: 0x0101 is 256 + 1 = 257, and 0x1C47 is 4096 + 3072 + 64
// + 7 = 7239. The whole text has to be a number, so "1, 2" is refused instead of being read as 1.
TEST(ParseNumber, ReadsEveryFormThatAFrameUses)
{
    EXPECT_EQ(trace::parseNumber("257"), 257.0);
    EXPECT_EQ(trace::parseNumber("0x0101"), 257.0);
    EXPECT_EQ(trace::parseNumber("0x1C47"), 7239.0);
    EXPECT_EQ(trace::parseNumber("-0.124"), -0.124);
    EXPECT_EQ(trace::parseNumber("1.0"), 1.0);
    EXPECT_FALSE(trace::parseNumber("GL_LINES"));
    EXPECT_FALSE(trace::parseNumber("1, 2"));
    EXPECT_FALSE(trace::parseNumber(""));
}

// Reduces calls to their names, in order, so that the tests of the frame cut can state which call
// landed where without repeating its arguments.
std::vector<std::string> callNames(const std::vector<Call>& calls)
{
    std::vector<std::string> names;
    for (const Call& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

// A frame includes both its glClear and its glFlush. Calls before the first glClear, and those
// from a glFlush to the next glClear, go to between in their order; here that is one
// glXMakeCurrent from each gap.
TEST(SplitFrames, CutsFromEachClearToItsFlush)
{
    const auto frames = trace::splitFrames(trace::parseListing("glXMakeCurrent(1, 2, 3) = True\n"
                                                               "glClear(GL_COLOR_BUFFER_BIT)\n"
                                                               "glBegin(GL_POINTS)\n"
                                                               "glEnd()\n"
                                                               "glFlush()\n"
                                                               "glXMakeCurrent(1, 2, 3) = True\n"
                                                               "glClear(GL_COLOR_BUFFER_BIT)\n"
                                                               "glFlush()\n"));
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(callNames(frames.frames[0]),
              (std::vector<std::string>{"glClear", "glBegin", "glEnd", "glFlush"}));
    EXPECT_EQ(callNames(frames.frames[1]), (std::vector<std::string>{"glClear", "glFlush"}));
    EXPECT_EQ(callNames(frames.between),
              (std::vector<std::string>{"glXMakeCurrent", "glXMakeCurrent"}));
    EXPECT_EQ(frames.firstNumber, 1) << "the program's first frame is the first cut";
}

// The second glClear closes the first frame and belongs to the second, which runs to the end of
// the listing. Nothing precedes the first glClear, so between has to stay empty.
TEST(SplitFrames, EndsAnUnflushedFrameAtTheNextClearOrTheEnd)
{
    const auto frames = trace::splitFrames(trace::parseListing("glClear(GL_COLOR_BUFFER_BIT)\n"
                                                               "glBegin(GL_POINTS)\n"
                                                               "glClear(GL_COLOR_BUFFER_BIT)\n"
                                                               "glEnd()\n"));
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(callNames(frames.frames[0]), (std::vector<std::string>{"glClear", "glBegin"}));
    EXPECT_EQ(callNames(frames.frames[1]), (std::vector<std::string>{"glClear", "glEnd"}));
    EXPECT_TRUE(frames.between.empty());
}

// With no glClear at all, the frames are cut at their glFlush; before the first, start-up and
// first frame cannot be told apart, and stay outside: the first frame cut is the program's
// second.
TEST(SplitFrames, CutsAtEachFlushWhereNothingClears)
{
    // Three calls up to the first glFlush stay outside. glXMakeCurrent and the glViewport with a
    // note stay outside too, although they follow that flush, so the frame starts at the second
    // glLoadIdentity. The last glLoadIdentity has no glFlush after it and makes no frame.
    const auto frames = trace::splitFrames(trace::parseListing("glDrawBuffer(GL_FRONT)\n"
                                                               "glLoadIdentity()\n"
                                                               "glFlush()\n"
                                                               "glXMakeCurrent(1, 2, 3) = True\n"
                                                               "glViewport(0, 0, 6, 6) // fake\n"
                                                               "glLoadIdentity()\n"
                                                               "glFlush()\n"
                                                               "glLoadIdentity()\n"));
    ASSERT_EQ(frames.frames.size(), 1u);
    EXPECT_EQ(callNames(frames.frames[0]), (std::vector<std::string>{"glLoadIdentity", "glFlush"}));
    EXPECT_EQ(frames.firstNumber, 2);
    EXPECT_EQ(callNames(frames.between),
              (std::vector<std::string>{"glDrawBuffer", "glLoadIdentity", "glFlush",
                                        "glXMakeCurrent", "glViewport", "glLoadIdentity"}));
}

// One argument of the expected frame against one of the trace.
struct ArgumentCase {
    // A number, a GL constant, flags joined by |, or a placeholder name such as offsetX, which
    // takes the number seen.
    const char* expected;
    const char* seen;
    bool matches;
};

// How a failure's message names the case (GetParam() = ...), rather than as the struct's bytes.
void PrintTo(const ArgumentCase& argument, std::ostream* out)
{
    *out << "expected " << argument.expected << ", seen " << argument.seen;
}

class ArgumentMatches : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentMatches, ComparesByValueByFlagsOrByText)
{
    // Each case gets its own empty set of values: a shared one would hold offsetX from an earlier
    // case and make the outcome depend on the order of the cases.
    trace::Placeholders values;
    EXPECT_EQ(trace::argumentMatches(GetParam().expected, GetParam().seen, values),
              GetParam().matches)
        << "expected " << GetParam().expected << ", seen " << GetParam().seen;
}

const ArgumentCase argumentCases[] = {
    {"0x0101", "257", true},
    {"0x0101", "255", false},
    {"0x1C47", "7239", true},
    {"1.0", "1", true},
    {"-0.124", "-0.124", true},
    {"-0.124", "-0.12", false},
    {"-0.124", "-0.125", false},
    {"0.35", "0.3500001", false},
    // a view bound passed as a float, not a double, prints with all the digits of a double
    {"-1.1", "-1.100000023841858", false},
    {"GL_LINES", "GL_LINES", true},
    {"GL_LINES", "GL_LINE_STRIP", false},
    {"GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT", "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT",
     true},
    {"GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT", "GL_COLOR_BUFFER_BIT", false},
    {"GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT",
     "GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT", false},
    {"offsetX", "0.3", true},
    {"offsetX", "GL_LINES", false},
};

// GoogleTest registers these cases under the suite name Cases/ArgumentMatches, which keeps them
// apart from the plain TEST of the same suite name below.
INSTANTIATE_TEST_SUITE_P(Cases, ArgumentMatches, ::testing::ValuesIn(argumentCases));

// The same values object passes through all the calls: the first sight of a name stores its
// number, and a later one is compared with it. So -0.2 is accepted again for offsetX and -0.3 is
// not.
TEST(ArgumentMatches, StoresWhatAPlaceholderStandsFor)
{
    trace::Placeholders values;
    EXPECT_TRUE(trace::argumentMatches("offsetX", "-0.2", values));
    EXPECT_TRUE(trace::argumentMatches("offsetY", "0.8000001", values));
    EXPECT_EQ(values.at("offsetX"), -0.2);
    EXPECT_EQ(values.at("offsetY"), 0.8000001);
    EXPECT_TRUE(trace::argumentMatches("offsetX", "-0.2", values));
    EXPECT_FALSE(trace::argumentMatches("offsetX", "-0.3", values)) << "a second, other value";
}

std::vector<Call> listing(const char* text)
{
    return trace::parseListing(text);
}

// An equal frame leaves mismatch empty and hands back the placeholders' numbers, so that a caller
// can go on to check them. The vertex matches although 1.0 is expected and 1 is seen.
TEST(CompareFrame, AcceptsTheExactSequence)
{
    const auto expected = listing("glClear(GL_COLOR_BUFFER_BIT)\nglTranslatef(offsetX, offsetY, "
                                  "0)\nglVertex2f(-0.1, 1.0)\nglFlush()\n");
    const auto comparison = trace::compareFrame(
        expected, listing("glClear(GL_COLOR_BUFFER_BIT)\nglTranslatef(0.1, -0.2, 0)\n"
                          "glVertex2f(-0.1, 1)\nglFlush()\n"));
    EXPECT_FALSE(comparison.mismatch);
    EXPECT_EQ(comparison.values.at("offsetX"), 0.1);
    EXPECT_EQ(comparison.values.at("offsetY"), -0.2);
}

// A frame that departs from "glClear(0) glBegin(GL_LINES) glVertex2f(1, 2) glEnd() glFlush()"
// in one way, and where the comparison must say it does.
struct DepartureCase {
    const char* what;
    const char* seen;
    // Counted from 1. When the seen frame stops early, this is the place of the call it lacks; a
    // call too many after the five expected ones is at 6.
    std::size_t position;
    const char* expectedCall;
    const char* seenCall;
};

void PrintTo(const DepartureCase& departure, std::ostream* out)
{
    *out << departure.what;
}

class CompareFrameDeparture : public ::testing::TestWithParam<DepartureCase> {};

TEST_P(CompareFrameDeparture, ReportsTheFirstDifferingCall)
{
    // The positions and expected calls in departureCases refer to this sequence, so a change here
    // has to be carried over to them.
    const auto expected = listing("glClear(0)\nglBegin(GL_LINES)\nglVertex2f(1, 2)\nglEnd()\n"
                                  "glFlush()\n");
    const auto comparison = trace::compareFrame(expected, listing(GetParam().seen));
    ASSERT_TRUE(comparison.mismatch) << GetParam().what;
    EXPECT_EQ(comparison.mismatch->position, GetParam().position) << GetParam().what;
    // rfind(text, 0) can match at index 0 alone, which makes this a test of the beginning: the
    // report may add more after the call without failing the case.
    EXPECT_EQ(comparison.mismatch->expected.rfind(GetParam().expectedCall, 0), 0u)
        << GetParam().what << ": " << comparison.mismatch->expected;
    EXPECT_EQ(comparison.mismatch->seen.rfind(GetParam().seenCall, 0), 0u)
        << GetParam().what << ": " << comparison.mismatch->seen;
}

// Just the first difference is reported, although one departure can shift all that follows.
// Without glBegin, the seen glVertex2f stands at position 2 against the expected glBegin. "(end of
// frame)" appears on the side that has run out of calls.
const DepartureCase departureCases[] = {
    {"changed value", "glClear(0)\nglBegin(GL_LINES)\nglVertex2f(1, 3)\nglEnd()\nglFlush()\n", 3,
     "glVertex2f(1, 2)", "glVertex2f(1, 3)"},
    {"other vertex form",
     "glClear(0)\nglBegin(GL_LINES)\nglVertex3f(1, 2, 0)\nglEnd()\nglFlush()\n", 3,
     "glVertex2f(1, 2)", "glVertex3f(1, 2, 0)"},
    {"dropped call", "glClear(0)\nglVertex2f(1, 2)\nglEnd()\nglFlush()\n", 2, "glBegin(GL_LINES)",
     "glVertex2f(1, 2)"},
    {"reordered calls", "glClear(0)\nglBegin(GL_LINES)\nglEnd()\nglVertex2f(1, 2)\nglFlush()\n", 3,
     "glVertex2f(1, 2)", "glEnd()"},
    {"missing flush", "glClear(0)\nglBegin(GL_LINES)\nglVertex2f(1, 2)\nglEnd()\n", 5, "glFlush()",
     "(end of frame)"},
    {"extra call",
     "glClear(0)\nglBegin(GL_LINES)\nglVertex2f(1, 2)\nglEnd()\nglFlush()\nglFinish()\n", 6,
     "(end of frame)", "glFinish()"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompareFrameDeparture, ::testing::ValuesIn(departureCases));

// apitrace prints a stipple pattern in decimal: a report prints both sides in hex, so that a
// changed factor does not read as a changed pattern too.
TEST(CompareFrame, PrintsStipplePatternsInHexOnBothSides)
{
    // The factors differ, 1 against 2, while the patterns are equal: 257 is 0x0101. The seen side
    // must therefore print 0x0101, with its leading zero, to look the same as the expected one.
    const auto comparison = trace::compareFrame(listing("glLineStipple(1, 0x0101)\n"),
                                                listing("glLineStipple(2, 257)\n"));
    ASSERT_TRUE(comparison.mismatch);
    EXPECT_EQ(comparison.mismatch->expected.rfind("glLineStipple(1, 0x0101)", 0), 0u)
        << comparison.mismatch->expected;
    EXPECT_EQ(comparison.mismatch->seen.rfind("glLineStipple(2, 0x0101)", 0), 0u)
        << comparison.mismatch->seen;
}

// The first argument is the float a program computed, the second the number read from the trace.
// Adding 0.1f repeatedly gathers rounding error, so eight steps print as 0.8000001 and must not
// pass for 0.8.
TEST(SameAsPrintedFloat, AllowsOnlyTheRoundingOfSevenSignificantDigits)
{
    float eightSteps = 0.0f;
    for (int i = 0; i < 8; ++i) {
        eightSteps += 0.1f;
    }
    EXPECT_TRUE(trace::sameAsPrintedFloat(eightSteps, 0.8000001));
    EXPECT_FALSE(trace::sameAsPrintedFloat(eightSteps, 0.8)) << "0.8f prints as 0.8";
    EXPECT_TRUE(trace::sameAsPrintedFloat(0.8f, 0.8));

    // The tenth sum lies just above 1, where the seventh significant digit is worth 0.000001
    // instead of 0.0000001. Its excess is too small for that digit, so it prints as 1 and 1.000001
    // is refused.
    float tenSteps = 0.0f;
    for (int i = 0; i < 10; ++i) {
        tenSteps += 0.1f;
    }
    EXPECT_TRUE(trace::sameAsPrintedFloat(tenSteps, 1.0)) << "slightly above 1, prints as 1";
    EXPECT_FALSE(trace::sameAsPrintedFloat(tenSteps, 1.000001));

    EXPECT_TRUE(trace::sameAsPrintedFloat(0.1f, 0.1));
    EXPECT_TRUE(trace::sameAsPrintedFloat(-0.1f, -0.1));
    EXPECT_FALSE(trace::sameAsPrintedFloat(-0.1f, 0.1));
    // The difference is in the seventh significant digit, which is still printed, so it counts.
    EXPECT_FALSE(trace::sameAsPrintedFloat(0.1f, 0.1000001));
    EXPECT_TRUE(trace::sameAsPrintedFloat(0.0f, 0.0));
    // Significant digits are relative to the number's size: a tiny value keeps its own digits and
    // does not round to zero, as it would under a fixed tolerance.
    EXPECT_FALSE(trace::sameAsPrintedFloat(0.0f, 1.490116e-09)) << "zero must print as 0";
}

} // namespace
