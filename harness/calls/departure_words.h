// The words said about a departure of a traced frame from the expected one: its line, what it
// does to pixels, what to change, and the phrases that a departure's fields are made of.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "call_batches.h"
#include "call_listing.h"
#include "departure.h"

namespace trace {

// One departure in one line: "the line strip's vertex 2: the program sends glVertex2f(-0.78,
// 0.325), the gallery's description makes it glVertex2f(-0.76, 0.325)". sentFrom, when given,
// follows what the program sends: where it sends it ("from scene/gallery.cpp line 78").
std::string describe(const Departure& departure, const std::string& sentFrom = "");

// What the departure does to its element's pixels, in a few words for the picture's report
// ("glColor3f(0, 0, 0) from scene/gallery.cpp line 170 sets the colour ..."), or
// empty where the departure's own line says it all.
std::string pixelCause(const Departure& departure);

// What to do about departures from the expected frame: the program and the gallery's
// description (or the tests' frame set-up) must say the same, so one of them changes; which
// files they are.
std::string remedy(const std::vector<Departure>& found);

// The phrases of a departure's fields.

// "the axes'" for a plural name, "the quad's" for the others: the subject of a departure.
std::string possessive(const std::string& name);

// "a, b and c".
std::string joined(const std::vector<std::string>& names);

// "the a, the b and the c": elements by their gallery names.
std::string joinedElements(const std::vector<std::string>& names);

// The gallery's name of the element a batch draws: "the quad strip" gives "quad strip".
std::string elementName(const Batch& batch);

// "glBegin(GL_LINE_STRIP) with 5 vertices": a batch in few words.
std::string summary(const Batch& batch);

// What each call of the frame's set-up and end is for, said where one is left out or changed;
// empty for any other call.
std::string purposeOf(const std::string& call);

// Where a call inside a batch stands, given how many of the batch's vertices came before it:
// "before its first vertex", "between its vertices 2 and 3", "after its last vertex".
std::string placeInBatch(std::size_t verticesBefore, std::size_t vertices);

// What a call that is not a vertex does inside the batch of the element `name`: what it sets,
// and from where on; drawnAfter: the elements drawn after it in its colour.
std::string effectInBatch(const Call& inside, std::size_t verticesBefore, std::size_t vertices,
                          const std::string& name, const std::vector<std::string>& drawnAfter);

// "between the letter E and the line strip": a place among the expected batches, given the
// index of the expected batch before it (or none) and after it (or none).
std::string between(const std::vector<Batch>& expected, std::optional<std::size_t> before,
                    std::optional<std::size_t> after);

} // namespace trace
