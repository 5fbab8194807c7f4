// The calls of an `apitrace dump` listing, parsed one a line, and the frames that they make.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trace {

// One call as the listing prints it: `name(argument, argument, ...) = result // comment`.
struct Call {
    std::string name;                   // e.g. "glVertex2f"
    std::vector<std::string> arguments; // as printed: "GL_LINES", "-0.1", "{GLX_RED_SIZE, 1, 0}"
    std::string result;                 // what follows " = ", empty when nothing is returned
    std::string text;                   // the line without its comment, for messages
    std::string note;                   // apitrace's own comment after it: "fake", "incomplete"
    std::size_t line = 0;               // 1-based line number in the listing
    long number = -1;                   // its number in the trace, where the listing gives it
    std::string source;                 // "scene/gallery.cpp line 27": the line of the program's
                                        // own source that made it, where the listing says
    std::string function;               // the program's function at that line: "drawQuad()"
    std::string calledFrom;             // the line of the program's that called that function
};

// " from scene/gallery.cpp line 27": the source line that made the call, for messages, or
// nothing where it is not known.
std::string madeAt(const Call& call);

// Parses one line; nullopt for a line that holds no call (blank, or a "//" or "#" comment).
std::optional<Call> parseCall(const std::string& line, std::size_t lineNumber = 0);

// Every call of a listing, in order.
std::vector<Call> parseListing(const std::string& listing);

// Every call of `apitrace dump --call-nos=yes` of a trace recorded with APITRACE_BACKTRACE: each
// call's line starts with its number, and may be followed by "Backtrace:" and one line per
// frame of the stack that made it, innermost first ("build/tavrilon: drawLetterE()+0x4f:
// /src/scene/gallery.cpp:27"). Each call gets its number and, from the first frame that names a
// file under sourceDir, its source ("scene/gallery.cpp line 27") and function ("drawLetterE()"),
// and from the next such frame the line that called it; its line is the dump's.
std::vector<Call> parseTracedListing(const std::string& dump, const std::string& sourceDir);

// Splits a comma-separated list at its top level only: "1, {2, 3}, f(4, 5)" gives "1",
// "{2, 3}" and "f(4, 5)". Arguments and arrays are both printed this way.
std::vector<std::string> splitTopLevel(const std::string& list);

// The elements of a printed array: "{GLX_RED_SIZE, 1, 0}" gives "GLX_RED_SIZE", "1", "0".
std::vector<std::string> arrayElements(const std::string& array);

// The number that a printed argument holds, in any C form (1, 1.0, -0.124, 0x0101); nullopt
// when the text is not a number.
std::optional<double> parseNumber(const std::string& text);

// A trace cut into frames. The program draws a frame from glClear to glFlush; apitrace knows
// only buffer swaps as frame ends, so the cut is made here.
struct Frames {
    // Each frame: a glClear, the calls after it, and the glFlush that ends it. A frame that
    // meets the next glClear, or the end of the trace, before any glFlush ends there instead.
    // In a trace with no glClear at all, each frame is what follows the window-system calls
    // after a glFlush, up to the next glFlush; what comes before the first glFlush, start-up
    // and first frame together, is left outside the frames.
    std::vector<std::vector<Call>> frames;
    // Which of the program's frames the first of them is: 1, or 2 in a trace with no glClear,
    // whose first frame is left outside with the start-up.
    int firstNumber = 1;
    // The calls outside every frame: window-system calls before the first frame and between
    // frames, and anything else drawn outside the display routine.
    std::vector<Call> between;
};

Frames splitFrames(const std::vector<Call>& calls);

// The program's frame that the first of the frames is, for messages: "the first frame", or "the
// second frame" in a trace with no glClear.
std::string firstFrameName(const Frames& frames);

} // namespace trace
