// One way in which a traced frame departs from the expected one, as frame_departures.h finds it
// and departure_words.h says it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"

namespace trace {

struct Departure {
    enum class Kind {
        changed, // a call differs: a vertex, the mode, a state call, a call of the set-up
        added,   // a batch of the frame that the expected frame does not have
        missing, // a batch of the expected frame that the frame does not draw
        moved,   // a batch of the expected frame drawn at another place
        rule,    // the program's vertices break a rule of their mode (said in `sent`)
    };
    Kind kind = Kind::changed;
    // What it is about: "the line strip's vertex 2", "the line loop", "a GL_LINE_STRIP batch".
    std::string subject;
    std::string sent;          // what the program sends: calls, or "no call"
    std::string expected;      // what the expected frame has there
    std::string where;         // where the program draws it: "between the letter E and ..."
    std::string expectedWhere; // where the expected frame has it
    std::string callSite;      // for a batch moved: the line that calls for it, if known
    std::optional<Call> seen;  // the traced call it is about (a glBegin for a batch), if any
    bool inSetUp = false;      // about the frame's set-up or its end, not an element
    std::string effect;        // what follows from it, said after the rest: "it sets ..."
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

} // namespace trace
