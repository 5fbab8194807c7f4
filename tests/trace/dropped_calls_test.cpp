// What the learner's command and the trace tests say about a trace, on hand-written listings:
// what OpenGL drops or refuses without a word (left-over vertices, too few for a shape, calls
// that may not come inside a batch, a batch left open, a double buffer never swapped), the
// source line each traced call comes from, and the program's own frames in a backtrace.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_listing.h"
#include "dropped_calls.h"
#include "program_end.h"

namespace {

using trace::Call;

// Where a hand-written call "comes from": its line in the listing.
std::string lineOf(const Call& call)
{
    return " from L" + std::to_string(call.line);
}

// What is said about a listing, one sentence each, and which calls they are about.
struct Said {
    std::vector<std::string> sentences;
    std::vector<std::size_t> calls;
    std::vector<bool> stopping;
};

Said droppedIn(const std::string& listing)
{
    Said said;
    for (const trace::Dropped& each : trace::droppedCalls(trace::parseListing(listing), lineOf)) {
        said.sentences.push_back(each.sentence);
        said.calls.push_back(each.call);
        said.stopping.push_back(each.stopsTheFrame);
    }
    return said;
}

// One batch, with its vertices, as a frame holds it.
std::string batch(const std::string& mode, int vertices)
{
    std::string listing = "glClear(GL_COLOR_BUFFER_BIT)\nglBegin(" + mode + ")\n";
    for (int i = 0; i < vertices; ++i) {
        listing += "glVertex3f(0." + std::to_string(i) + ", 0, 0)\n";
    }
    return listing + "glEnd()\nglFlush()\n";
}

struct BatchCase {
    const char* name;
    const char* mode;
    int vertices;
    const char* sentence; // what must be said, or "" for nothing
};

// Each mode's rule: GL_LINES, GL_TRIANGLES and GL_QUADS take their vertices two, three and four
// at a time and drop the rest; a quad strip takes pairs after its first four; a strip, fan, loop
// or polygon draws nothing with fewer than it needs. The batch's glBegin is listing line 2, its
// vertices lines 3 on.
const BatchCase batchCases[] = {
    {"TrianglesGivenFour", "GL_TRIANGLES", 4,
     "GL_TRIANGLES takes its vertices three at a time, and glBegin(GL_TRIANGLES) from L2 is "
     "given 4: the last one, glVertex3f(0.3, 0, 0) from L6, makes no triangle, and OpenGL drops "
     "it without an error."},
    {"QuadsGivenSix", "GL_QUADS", 6,
     "GL_QUADS takes its vertices four at a time, and glBegin(GL_QUADS) from L2 is given 6: the "
     "last 2, from glVertex3f(0.4, 0, 0) from L7 on, make no quadrilateral, and OpenGL drops them "
     "without an error."},
    {"LinesGivenSeven", "GL_LINES", 7,
     "the last one, glVertex3f(0.6, 0, 0) from L9, makes no segment"},
    {"QuadStripGivenFive", "GL_QUAD_STRIP", 5,
     "GL_QUAD_STRIP takes its vertices in pairs, and glBegin(GL_QUAD_STRIP) from L2 is given 5"},
    {"QuadStripGivenThree", "GL_QUAD_STRIP", 3, "GL_QUAD_STRIP needs at least 4 vertices"},
    {"FanGivenTwo", "GL_TRIANGLE_FAN", 2,
     "GL_TRIANGLE_FAN needs at least 3 vertices, and glBegin(GL_TRIANGLE_FAN) from L2 is given 2: "
     "it draws nothing, and OpenGL says nothing."},
    {"LineLoopGivenOne", "GL_LINE_LOOP", 1, "GL_LINE_LOOP needs at least 2 vertices"},
    {"PolygonGivenTwo", "GL_POLYGON", 2, "GL_POLYGON needs at least 3 vertices"},
    {"TrianglesGivenSix", "GL_TRIANGLES", 6, ""},
    {"QuadStripGivenSix", "GL_QUAD_STRIP", 6, ""},
    {"TriangleStripGivenFive", "GL_TRIANGLE_STRIP", 5, ""},
    {"PolygonGivenThree", "GL_POLYGON", 3, ""},
    {"PointsGivenOne", "GL_POINTS", 1, ""},
    {"LinesGivenNone", "GL_LINES", 0, ""},
};

class DroppedVertices : public ::testing::TestWithParam<BatchCase> {};

TEST_P(DroppedVertices, AreSaidInOneSentenceByTheModesRule)
{
    const BatchCase& each = GetParam();
    const Said said = droppedIn(batch(each.mode, each.vertices));
    if (std::string(each.sentence).empty()) {
        EXPECT_TRUE(said.sentences.empty()) << said.sentences.front();
        return;
    }
    ASSERT_EQ(said.sentences.size(), 1U);
    EXPECT_NE(said.sentences[0].find(each.sentence), std::string::npos) << said.sentences[0];
    EXPECT_FALSE(said.stopping[0]) << "dropped vertices stop no frame";
}

INSTANTIATE_TEST_SUITE_P(Batches, DroppedVertices, ::testing::ValuesIn(batchCases),
                         [](const ::testing::TestParamInfo<BatchCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(DroppedCalls, ACallNotAllowedInsideABatchIsRefusedAndItsAttributesAreNot)
{
    const Said said = droppedIn("glBegin(GL_LINE_LOOP)\n"
                                "glColor3f(1, 0, 0)\n"
                                "glLineWidth(3)\n"
                                "glVertex2f(0, 0)\n"
                                "glNormal3f(0, 0, 1)\n"
                                "glVertex2f(1, 0)\n"
                                "glEnd()\n"
                                "glFlush()\n");
    ASSERT_EQ(said.sentences.size(), 1U);
    EXPECT_EQ(said.calls[0], 2U);
    EXPECT_EQ(said.sentences[0].rfind("glLineWidth(3) from L3 comes between glBegin(GL_LINE_LOOP) "
                                      "from L1 and its glEnd, where only a vertex",
                                      0),
              0U)
        << said.sentences[0];
    EXPECT_NE(said.sentences[0].find("OpenGL refuses it (GL_INVALID_OPERATION)"),
              std::string::npos);
}

// A glBegin inside an unended batch is refused, and its vertices go on into the open batch,
// which its mode then counts: the line strip's two and the loop's two make one strip of four.
TEST(DroppedCalls, AGlBeginInsideABatchIsRefusedAndItsVerticesJoinTheOpenOne)
{
    const Said said = droppedIn("glBegin(GL_LINE_STRIP)\n"
                                "glVertex2f(0, 0)\n"
                                "glVertex2f(1, 0)\n"
                                "glBegin(GL_TRIANGLES)\n"
                                "glVertex2f(0, 1)\n"
                                "glVertex2f(1, 1)\n"
                                "glEnd()\n"
                                "glFlush()\n");
    ASSERT_EQ(said.sentences.size(), 1U) << said.sentences.back();
    EXPECT_EQ(said.sentences[0],
              "glBegin(GL_TRIANGLES) from L4 comes while the batch of glBegin(GL_LINE_STRIP) from "
              "L1 is still open: OpenGL refuses it (GL_INVALID_OPERATION), and the vertices after "
              "it go on into that batch.");
    // The same with quads: four vertices and two more are a quad and two left over.
    const Said quads = droppedIn("glBegin(GL_QUADS)\nglVertex2f(0, 0)\nglVertex2f(1, 0)\n"
                                 "glVertex2f(1, 1)\nglVertex2f(0, 1)\nglBegin(GL_QUAD_STRIP)\n"
                                 "glVertex2f(0, 2)\nglVertex2f(1, 2)\nglEnd()\nglFlush()\n");
    ASSERT_EQ(quads.sentences.size(), 2U);
    EXPECT_NE(quads.sentences[1].find("is given 6: the last 2"), std::string::npos)
        << quads.sentences[1];
}

TEST(DroppedCalls, AGlEndWithNoGlBeginIsRefused)
{
    const Said said = droppedIn("glClear(GL_COLOR_BUFFER_BIT)\nglEnd()\nglFlush()\n");
    ASSERT_EQ(said.sentences.size(), 1U);
    EXPECT_EQ(said.sentences[0],
              "glEnd() from L2 has no glBegin to end: OpenGL refuses it (GL_INVALID_OPERATION).");
}

// The frame's own end, glFlush, refused inside the open batch: said once, as what stops the
// frame, not as one more refused call.
TEST(DroppedCalls, ABatchLeftOpenAtTheFramesEndStopsTheFrame)
{
    const Said said = droppedIn("glClear(GL_COLOR_BUFFER_BIT)\n"
                                "glBegin(GL_POLYGON)\n"
                                "glVertex3f(0.1, -0.25, 0)\n"
                                "glVertex3f(0.7, -0.3, 0)\n"
                                "glVertex3f(1, -0.5, 0)\n"
                                "glFlush()\n");
    ASSERT_EQ(said.sentences.size(), 1U);
    EXPECT_TRUE(said.stopping[0]);
    EXPECT_EQ(said.calls[0], 1U);
    EXPECT_EQ(said.sentences[0].rfind("glBegin(GL_POLYGON) from L2 is not ended by the frame's "
                                      "end: OpenGL refuses the glFlush() from L6 that ends the "
                                      "frame",
                                      0),
              0U)
        << said.sentences[0];
}

// A frame that never got to its end (the trace ends inside its batch, as a stuck program's does)
// has no end to speak of.
TEST(DroppedCalls, AFrameCutOffInsideItsBatchSaysNothingOfItsEnd)
{
    EXPECT_TRUE(droppedIn("glClear(GL_COLOR_BUFFER_BIT)\nglBegin(GL_POINTS)\nglVertex2f(0, 0)\n"
                          "glVertex2f(0, 0)\n")
                    .sentences.empty());
}

// The frame-buffer configuration that GLUT_DOUBLE makes freeglut ask for, and a listing's calls.
std::string configuration(const std::string& doubleBuffer)
{
    return "glXChooseFBConfig(0x55, 0, {GLX_RED_SIZE, 1, GLX_DOUBLEBUFFER, " + doubleBuffer +
           ", 0}, &3) = {0x61}\n";
}

TEST(NeverSwapped, ADoubleBufferNeverSwappedIsSaidWithItsRequest)
{
    const std::vector<Call> unswapped =
        trace::parseListing(configuration("True") + "glClear(GL_COLOR_BUFFER_BIT)\nglFlush()\n");
    const auto said = trace::neverSwapped(unswapped, lineOf);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->call, 0U);
    EXPECT_TRUE(said->stopsTheFrame);
    EXPECT_EQ(said->sentence.rfind("the window is double-buffered (glXChooseFBConfig from L1 asks "
                                   "for GLX_DOUBLEBUFFER) and no call ever swaps its buffers",
                                   0),
              0U)
        << said->sentence;

    const std::vector<Call> swapped = trace::parseListing(
        configuration("True") + "glClear(GL_COLOR_BUFFER_BIT)\nglXSwapBuffers(0x55, 2097154)\n");
    EXPECT_FALSE(trace::neverSwapped(swapped, lineOf));
    const std::vector<Call> single =
        trace::parseListing(configuration("False") + "glClear(GL_COLOR_BUFFER_BIT)\n");
    EXPECT_FALSE(trace::neverSwapped(single, lineOf));
}

// Frames cleared and never flushed: a single-buffered window is shown none of them.
TEST(DroppedCalls, FramesNeverFlushedReachNoSingleBufferedWindow)
{
    const std::vector<Call> unflushed = trace::parseListing(
        "glXMakeCurrent(1, 2, 3) = True\nglClear(GL_COLOR_BUFFER_BIT)\nglBegin(GL_POINTS)\n"
        "glEnd()\nglXMakeCurrent(1, 2, 3) = True\nglClear(GL_COLOR_BUFFER_BIT)\n");
    const auto said = trace::neverFlushed(unflushed, lineOf);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->call, 1U);
    EXPECT_TRUE(said->stopsTheFrame);
    EXPECT_EQ(said->sentence,
              "no call ever flushes a frame: the frames begun by glClear(GL_COLOR_BUFFER_BIT) from "
              "L2 end in no glFlush, and a single-buffered window (GLUT_SINGLE) is shown only "
              "what glFlush hands it, so no frame reaches the window.");

    EXPECT_FALSE(trace::neverFlushed(trace::parseListing(batch("GL_POINTS", 1)), lineOf));
    EXPECT_FALSE(trace::neverFlushed(
        trace::parseListing(configuration("True") + "glClear(GL_COLOR_BUFFER_BIT)\n"), lineOf))
        << "a double buffer never swapped is said by neverSwapped";
}

// `apitrace dump --call-nos=yes` of a trace recorded with backtraces: the call's number, and its
// source from the first frame in the tree, whatever the program's own path.
TEST(ParseTracedListing, GivesEachCallItsNumberAndTheSourceLineThatMadeIt)
{
    const std::string dump = "// process.name = \"/src/build/tavrilon\"\n"
                             "8 glViewport(0, 0, 600, 600) // fake\n"
                             "27 glBegin(GL_LINES)\n"
                             "Backtrace:\n"
                             "/lib/x86_64-linux-gnu/libGLX.so.0: glBegin+0x10\n"
                             "/src/build/tavrilon: drawLetterE()+0x4f: /src/scene/gallery.cpp:58\n"
                             "/src/build/tavrilon: drawGallery()+0x9: /src/scene/gallery.cpp:197\n"
                             "28 glVertex2f(-1, 0.4)\n"
                             "Backtrace:\n"
                             "/src/build/tavrilon: drawLetterE()+0x63: /src/scene/gallery.cpp:59\n";
    const std::vector<Call> calls = trace::parseTracedListing(dump, "/src");
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].number, 8);
    EXPECT_EQ(calls[0].source, "");
    EXPECT_EQ(calls[1].number, 27);
    EXPECT_EQ(calls[1].name, "glBegin");
    EXPECT_EQ(calls[1].source, "scene/gallery.cpp line 58");
    EXPECT_EQ(calls[1].line, 3U) << "the dump's own line";
    EXPECT_EQ(calls[1].function, "drawLetterE()");
    EXPECT_EQ(calls[1].calledFrom, "scene/gallery.cpp line 197") << "the line that called it";
    EXPECT_EQ(calls[2].calledFrom, "") << "a backtrace with one frame of the program's";
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"-1", "0.4"}));
    EXPECT_EQ(calls[2].source, "scene/gallery.cpp line 59");
}

// The two backtraces that name where a program died or is stuck: apitrace's, when it catches a
// signal, and eu-stack's of a running process; only the tree's own frames, innermost first.
TEST(FramesInSource, ReadsApitracesAndEuStacksBacktraces)
{
    const std::string caught =
        "apitrace: warning: caught signal 11\n"
        "/usr/lib/x86_64-linux-gnu/apitrace/wrappers/glxtrace.so: glVertex3fv+0x47\n"
        "build/tavrilon: drawPoints+0x182f: /src/scene/gallery.cpp:98\n"
        "build/tavrilon: _Z11drawGalleryv+0x182f: /src/scene/gallery.cpp:200\n"
        "/lib/x86_64-linux-gnu/libglut.so.3.12: glutMainLoop+0x50\n"
        "build/tavrilon: main+0x122c: /src/app/main.cpp:39\n";
    const std::vector<harness::StackEntry> died = harness::stackInSource(caught, "/src");
    ASSERT_EQ(died.size(), 3U);
    EXPECT_EQ(harness::describeStack(died, "  "),
              "  in drawPoints() at scene/gallery.cpp line 98\n"
              "  called from drawGallery() at scene/gallery.cpp line 200\n"
              "  called from main() at app/main.cpp line 39");

    const std::string stuck = "TID 25409:\n"
                              "#0  0x00007fdaefce632b\n"
                              "#12 0x00005614f46d9a14 drawTriangleFan\n"
                              "    /src/scene/gallery.cpp:143:19\n"
                              "#13 0x00005614f46d9a14 drawGallery()\n"
                              "    /src/scene/gallery.cpp:205:20\n"
                              "#15 0x00007fdaefbac22d fghRedrawWindow\n";
    const std::vector<harness::StackEntry> where = harness::stackInSource(stuck, "/src");
    ASSERT_EQ(where.size(), 2U);
    EXPECT_EQ(where[0].function, "drawTriangleFan()");
    EXPECT_EQ(where[0].file, "scene/gallery.cpp");
    EXPECT_EQ(where[0].line, 143);
    EXPECT_EQ(where[1].function, "drawGallery()");
}

// What a tracer says is never shown as the program's own: only what the program wrote stays.
TEST(DescribeEnd, NamesTheSignalATracerCaughtAndLeavesItsLinesOut)
{
    const std::string standardError = "apitrace: loaded into /usr/bin/apitrace\n"
                                      "freeglut (tavrilon): a message of the program's\n"
                                      "apitrace: warning: caught signal 11\n"
                                      "build/tavrilon: display()+0x14aa: " +
                                      std::string(harness::sourceDirectory()) +
                                      "/scene/display.cpp:49\n"
                                      "?\n"
                                      "apitrace: info: taking default action for signal 11\n";
    const std::string said = harness::describeEnd({true, 139}, standardError);
    EXPECT_EQ(said, "the program was killed by signal 11 (SIGSEGV, a read or write of memory the "
                    "program may not touch: a bad pointer)\n"
                    "  in display() at scene/display.cpp line 49\n"
                    "its standard error:\n"
                    "freeglut (tavrilon): a message of the program's");
    EXPECT_EQ(harness::describeEnd({true, 1}, "freeglut (tavrilon): failed to open display ''\n"),
              "the program ended with exit status 1\n"
              "its standard error:\n"
              "freeglut (tavrilon): failed to open display ''");
}

} // namespace
