// Immediate mode's rules for what a batch draws and what may come inside it, applied to traced
// calls.
#include "dropped_calls.h"

namespace trace {

namespace {

// How a mode takes its vertices: in groups of `group` (the rest are left over), or as a strip,
// fan, loop or polygon that draws nothing with fewer than `least`. A quad strip takes pairs
// once it has its first four.
struct ModeRule {
    const char* mode;
    int group;        // 0 for a mode that makes one shape of all its vertices, or a strip
    int least;        // the fewest vertices that draw anything
    const char* what; // what one group or the whole draws
};

constexpr ModeRule modeRules[] = {
    {"GL_POINTS", 1, 1, "point"},
    {"GL_LINES", 2, 2, "segment"},
    {"GL_LINE_STRIP", 0, 2, "segment"},
    {"GL_LINE_LOOP", 0, 2, "segment"},
    {"GL_TRIANGLES", 3, 3, "triangle"},
    {"GL_TRIANGLE_STRIP", 0, 3, "triangle"},
    {"GL_TRIANGLE_FAN", 0, 3, "triangle"},
    {"GL_QUADS", 4, 4, "quadrilateral"},
    {"GL_QUAD_STRIP", 2, 4, "quadrilateral"},
    {"GL_POLYGON", 0, 3, "polygon"},
};

// The calls that may come between glBegin and glEnd: a vertex and what goes with it (by name
// prefix, so that glColor3f, glVertex2fv and glMultiTexCoord2f all count), and display lists.
constexpr const char* allowedInBatch[] = {
    "glVertex",       "glColor",    "glSecondaryColor", "glIndex",     "glNormal",
    "glFogCoord",     "glTexCoord", "glMultiTexCoord",  "glEvalCoord", "glEvalPoint",
    "glArrayElement", "glMaterial", "glEdgeFlag",       "glCallList",
};

constexpr const char* allowedList = "only a vertex and what goes with it (glVertex, glColor, "
                                    "glNormal, glTexCoord, glMaterial, glEdgeFlag and their kin) "
                                    "and glCallList may come";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

const ModeRule* ruleFor(const Call& begin)
{
    if (begin.arguments.empty()) {
        return nullptr;
    }
    for (const ModeRule& rule : modeRules) {
        if (begin.arguments[0] == rule.mode) {
            return &rule;
        }
    }
    return nullptr;
}

std::string countWord(int n)
{
    static const char* const words[] = {"none", "one", "two", "three", "four"};
    return n >= 0 && n <= 4 ? words[n] : std::to_string(n);
}

// A batch begun and not yet ended: its glBegin and its vertices.
struct Batch {
    std::size_t begin;
    std::vector<std::size_t> vertices;
};

// The sentence about a batch's vertices that make no shape, if any.
std::optional<Dropped> leftOver(const std::vector<Call>& calls, const Batch& batch,
                                const SourceOf& sourceOf)
{
    const Call& begin = calls[batch.begin];
    const ModeRule* rule = ruleFor(begin);
    const int count = static_cast<int>(batch.vertices.size());
    if (rule == nullptr || count == 0) {
        return std::nullopt;
    }
    const std::string given = begin.text + sourceOf(begin) + " is given " + std::to_string(count);
    if (count < rule->least) {
        return Dropped{batch.begin, std::string(rule->mode) + " needs at least " +
                                        std::to_string(rule->least) + " vertices, and " + given +
                                        ": it draws nothing, and OpenGL says nothing."};
    }
    // A quad strip takes pairs once it has its first four: what is left is an odd one.
    const int rest = rule->group > 1 ? count % rule->group : 0;
    if (rest == 0) {
        return std::nullopt;
    }
    const std::size_t first = batch.vertices[static_cast<std::size_t>(count - rest)];
    const std::string taken =
        rule->group == 2 && rule->least == 4 ? "in pairs" : countWord(rule->group) + " at a time";
    const std::string which = rest == 1
                                  ? "the last one, " + calls[first].text + sourceOf(calls[first]) +
                                        ", makes no " + rule->what + ", and OpenGL drops it"
                                  : "the last " + std::to_string(rest) + ", from " +
                                        calls[first].text + sourceOf(calls[first]) +
                                        " on, make no " + rule->what + ", and OpenGL drops them";
    return Dropped{first, std::string(rule->mode) + " takes its vertices " + taken + ", and " +
                              given + ": " + which + " without an error."};
}

} // namespace

bool isVertex(const Call& call)
{
    return startsWith(call.name, "glVertex") && call.name.size() > 8 && call.name[8] >= '2' &&
           call.name[8] <= '4';
}

bool allowedBetweenBeginAndEnd(const Call& call)
{
    for (const char* prefix : allowedInBatch) {
        if (startsWith(call.name, prefix)) {
            return true;
        }
    }
    return false;
}

std::vector<Dropped> droppedCalls(const std::vector<Call>& calls, const SourceOf& sourceOf)
{
    std::vector<Dropped> dropped;
    std::optional<Batch> open;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (startsWith(call.name, "glX")) {
            continue; // the window system's, not OpenGL's
        }
        const bool last = i + 1 == calls.size();
        if (!open) {
            if (call.name == "glBegin") {
                open = Batch{i, {}};
            } else if (call.name == "glEnd") {
                dropped.push_back({i, call.text + sourceOf(call) +
                                          " has no glBegin to end: OpenGL refuses it "
                                          "(GL_INVALID_OPERATION)."});
            }
            continue;
        }
        const Call& begin = calls[open->begin];
        if (call.name == "glEnd") {
            if (auto sentence = leftOver(calls, *open, sourceOf)) {
                dropped.push_back(*sentence);
            }
            open.reset();
        } else if (isVertex(call)) {
            open->vertices.push_back(i);
        } else if (call.name == "glBegin") {
            dropped.push_back({i, call.text + sourceOf(call) + " comes while the batch of " +
                                      begin.text + sourceOf(begin) +
                                      " is still open: OpenGL refuses it (GL_INVALID_OPERATION), "
                                      "and the vertices after it go on into that batch."});
        } else if (!allowedBetweenBeginAndEnd(call) && !last) {
            dropped.push_back({i, call.text + sourceOf(call) + " comes between " + begin.text +
                                      sourceOf(begin) + " and its glEnd, where " + allowedList +
                                      ": OpenGL refuses it (GL_INVALID_OPERATION), and it does "
                                      "nothing."});
        }
    }
    // A frame cut off inside its batch (by the end of the trace) has no end to speak of.
    if (open && open->begin + 1 < calls.size() && !allowedBetweenBeginAndEnd(calls.back())) {
        const Call& begin = calls[open->begin];
        const Call& end = calls.back();
        dropped.push_back({open->begin,
                           begin.text + sourceOf(begin) +
                               " is not ended by the frame's end: OpenGL refuses the " + end.text +
                               sourceOf(end) +
                               " that ends the frame, and then every call of the next frame up "
                               "to its first glEnd, its glClear included, so that no frame "
                               "reaches the window.",
                           true});
    }
    return dropped;
}

std::optional<Dropped> neverSwapped(const std::vector<Call>& calls, const SourceOf& sourceOf)
{
    std::optional<std::size_t> request;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (call.name.find("SwapBuffers") != std::string::npos) {
            return std::nullopt;
        }
        // glXChooseFBConfig(display, screen, {name, value, ..., 0}, &count), where the double
        // buffer is asked for as True; glXChooseVisual(display, screen, {names..., 0}), where
        // naming it asks for it.
        const bool configRequest =
            call.name == "glXChooseFBConfig" || call.name == "glXChooseVisual";
        if (request || !configRequest || call.arguments.size() < 3) {
            continue;
        }
        const std::vector<std::string> attributes = arrayElements(call.arguments[2]);
        for (std::size_t a = 0; a < attributes.size(); ++a) {
            const bool valued = call.name == "glXChooseFBConfig";
            if (attributes[a] == "GLX_DOUBLEBUFFER" &&
                (!valued || (a + 1 < attributes.size() && attributes[a + 1] == "True"))) {
                request = i;
            }
        }
    }
    if (!request) {
        return std::nullopt;
    }
    const Call& call = calls[*request];
    return Dropped{*request,
                   "the window is double-buffered (" + call.name + sourceOf(call) +
                       " asks for GLX_DOUBLEBUFFER) and no call ever swaps its buffers: every "
                       "frame is drawn into the back buffer, and none reaches the window. A "
                       "single-buffered window (GLUT_SINGLE) shows what glFlush hands it; a "
                       "double-buffered one (GLUT_DOUBLE) shows a frame only at "
                       "glutSwapBuffers().",
                   true};
}

std::optional<Dropped> neverFlushed(const std::vector<Call>& calls, const SourceOf& sourceOf)
{
    if (neverSwapped(calls, sourceOf)) {
        return std::nullopt;
    }
    std::optional<std::size_t> clear;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i].name;
        if (name == "glFlush" || name == "glFinish" ||
            name.find("SwapBuffers") != std::string::npos) {
            return std::nullopt;
        }
        if (name == "glClear" && !clear) {
            clear = i;
        }
    }
    if (!clear) {
        return std::nullopt;
    }
    const Call& call = calls[*clear];
    return Dropped{*clear,
                   "no call ever flushes a frame: the frames begun by " + call.text +
                       sourceOf(call) +
                       " end in no glFlush, and a single-buffered window (GLUT_SINGLE) is shown "
                       "only what glFlush hands it, so no frame reaches the window.",
                   true};
}

} // namespace trace
