// The GL calls of one frame as the gallery's description makes them, and a traced frame held to
// them batch by batch: an element added, missing or drawn out of order is named as such, a
// changed one by the vertex, the mode or the state call that differs, each call inside a batch
// as what it is (a colour, a refused glBegin), and vertices that break their mode's rule by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"
#include "expected_frame.h"
#include "gallery_description.h"

namespace trace {

// One glBegin ... glEnd of a frame, with the state calls made since the batch before it.
struct Batch {
    std::vector<Call> state;  // the calls between the previous glEnd and glBegin
    Call begin;               // glBegin(MODE)
    std::vector<Call> inside; // what is sent between glBegin and glEnd: the vertices, and any
                              // colour, normal or other call, or a glBegin that OpenGL refuses
    std::optional<Call> end;  // glEnd; nullopt when the frame ends first
    std::string element;      // in a described frame, what it draws: "the line strip"
};

// A frame cut at its batches: the set-up before the first glBegin, the batches, and what comes
// after the last glEnd (the flush).
struct BatchedFrame {
    std::vector<Call> setUp;
    std::vector<Batch> batches;
    std::vector<Call> after;
};

BatchedFrame cutIntoBatches(const std::vector<Call>& frame);

// The frame that the program must draw, made from the gallery's description
// (harness/gallery/gallery_description.h): the frame's set-up (written once, in
// described_frame.cpp), the axes in one GL_LINES, then each element of the gallery in order: its
// state calls (the width where it changes, the stipple switched on where it was off, the pattern of
// each stippled element, the stipple switched off where it was on), glBegin with its mode, its
// vertices as it sends them, glEnd; then the flush. The view offset stands as the placeholders
// offsetX and offsetY (see argumentMatches).
const BatchedFrame& describedFrame();

// The frame that these axes and this gallery make, by the same rules.
BatchedFrame frameOf(const std::vector<gallery::Element>& axes,
                     const std::vector<gallery::Element>& gallery);

// The same, one call after the other.
std::vector<Call> flatten(const BatchedFrame& frame);

// The expected frame: describedFrame(), one call after the other.
const std::vector<Call>& expectedFrame();

// One way in which a traced frame departs from the described one.
struct Departure {
    enum class Kind {
        changed, // a call differs: a vertex, the mode, a state call, a call of the set-up
        added,   // a batch of the frame that the description does not have
        missing, // a batch of the description that the frame does not draw
        moved,   // a batch of the description drawn at another place
        rule,    // the program's vertices break a rule of their mode (said in `sent`)
    };
    Kind kind = Kind::changed;
    // What it is about: "the line strip's vertex 2", "the line loop", "a GL_LINE_STRIP batch".
    std::string subject;
    std::string sent;           // what the program sends: calls, or "no call"
    std::string described;      // what the description makes of it
    std::string where;          // where the program draws it: "between the letter E and ..."
    std::string describedWhere; // where the description has it
    std::string callSite;       // for a batch moved: the line that calls for it, if known
    std::optional<Call> seen;   // the traced call it is about (a glBegin for a batch), if any
    bool inSetUp = false;       // about the frame's set-up or its end, not an element
    std::string effect;         // what follows from it, said after the rest: "it sets ..."
    // For the picture's report: the gallery element it changes, as the gallery names it ("quad
    // strip"), empty when none; the elements drawn after it that take the state it leaves
    // (their wrong pixels are this departure's); the elements whose batches a batch left open
    // swallows; and whether the element's drawing reaches beyond its own place (a vertex, a
    // mode or a batch that runs on), so that lit pixels elsewhere can be its.
    std::string element;
    std::vector<std::string> drawnAfter;
    std::vector<std::string> swallowed;
    bool drawsElsewhere = false;
};

// Every departure of the frame from the described one (describedFrame(), unless another is
// given), in drawing order: nothing when the frame
// is exactly the described sequence. Batches are matched first (a batch of the frame that is
// nowhere in the description is added, one of the description nowhere in the frame missing,
// one found at another place moved); only batches left unmatched at the same place are compared
// call by call.
std::vector<Departure> departures(const std::vector<Call>& frame,
                                  const BatchedFrame& described = describedFrame());

// One departure in one line: "the line strip's vertex 2: the program sends glVertex2f(-0.78,
// 0.325), the gallery's description makes it glVertex2f(-0.76, 0.325)". sentFrom, when given,
// follows what the program sends: where it sends it ("from scene/gallery.cpp line 78").
std::string describe(const Departure& departure, const std::string& sentFrom = "");

// What the departure does to its element's pixels, in a few words for the picture's report
// ("glColor3f(0, 0, 0) from scene/gallery.cpp line 170 sets the colour ..."), or
// empty where the departure's own line says it all.
std::string pixelCause(const Departure& departure);

// What to do about departures from the description: the program and the description must say
// the same, so one of them changes; which files they are.
std::string remedy(const std::vector<Departure>& found);

} // namespace trace
