// What OpenGL does, without a word on the screen, with calls that immediate mode's rules do not
// let it draw: the vertices a batch has left over (GL_LINES, GL_TRIANGLES and GL_QUADS take
// them two, three and four at a time), a strip, fan, loop or polygon given too few to draw
// anything, a call that may not come between glBegin and glEnd, a glEnd with no glBegin, a
// glBegin that the frame never ends, and frames that never reach the window (a double buffer
// never swapped, frames never flushed). Read from the calls alone, each said in one sentence.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "call_listing.h"

namespace trace {

// One thing that OpenGL dropped, refused or was left waiting for.
struct Dropped {
    std::size_t call = 0;       // the index, in the calls read, of the call it is about
    std::string sentence;       // what OpenGL did, naming the calls with their source lines
    bool stopsTheFrame = false; // whether it keeps the frame from reaching the window
};

// Whether the call sends a vertex (glVertex2f, glVertex3fv, ...), which ends what goes with it.
bool isVertex(const Call& call);

// Whether immediate mode lets the call come between glBegin and glEnd: a vertex and what goes
// with it (a colour, a normal, texture coordinates, a material, an edge flag), and glCallList.
bool allowedBetweenBeginAndEnd(const Call& call);

// Where a call was made, for the sentences: " from scene/gallery.cpp line 98", or "" when that
// is not known.
using SourceOf = std::function<std::string(const Call&)>;

// Reads the calls in order, from a state with no batch begun: a frame, from its glClear to the
// glFlush that ends it. Window-system calls (glX...) are passed over.
std::vector<Dropped> droppedCalls(const std::vector<Call>& calls, const SourceOf& sourceOf);

// A window that asks for a double buffer (GLX_DOUBLEBUFFER in its frame-buffer configuration
// request) while no call ever swaps the buffers: every frame is drawn into the back buffer, and
// none reaches the window. The sentence is about the configuration request, read from a whole
// trace; nullopt for a single-buffered window, or one that is swapped.
std::optional<Dropped> neverSwapped(const std::vector<Call>& calls, const SourceOf& sourceOf);

// A program that clears its frames and never ends one with glFlush (nor glFinish), on a window
// that neverSwapped() does not speak of: a single-buffered window is shown only what a flush
// hands it. The sentence is about the first glClear, read from a whole trace; nullopt otherwise.
std::optional<Dropped> neverFlushed(const std::vector<Call>& calls, const SourceOf& sourceOf);

} // namespace trace
