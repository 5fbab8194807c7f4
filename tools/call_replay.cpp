// Drawing a traced frame's calls again with the real driver, in a GLX pbuffer: each call of 2-D
// immediate mode issued with the arguments that the trace printed.
#include "call_replay.h"

#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>

#include <GL/gl.h>

namespace replay {

namespace {

// The GL names that the calls below take as arguments, as the trace prints them.
const std::map<std::string, GLenum>& glNames()
{
    // The lookup runs from name to value, so names that share a value do not clash: GL_POINTS and
    // GL_ZERO are both 0, GL_LINES and GL_ONE both 1. A name missing here makes its call
    // unreadable, and the call is then reported rather than drawn wrongly.
    static const std::map<std::string, GLenum> names = {
        {"GL_POINTS", GL_POINTS},
        {"GL_LINES", GL_LINES},
        {"GL_LINE_STRIP", GL_LINE_STRIP},
        {"GL_LINE_LOOP", GL_LINE_LOOP},
        {"GL_TRIANGLES", GL_TRIANGLES},
        {"GL_TRIANGLE_STRIP", GL_TRIANGLE_STRIP},
        {"GL_TRIANGLE_FAN", GL_TRIANGLE_FAN},
        {"GL_QUADS", GL_QUADS},
        {"GL_QUAD_STRIP", GL_QUAD_STRIP},
        {"GL_POLYGON", GL_POLYGON},
        {"GL_LINE_STIPPLE", GL_LINE_STIPPLE},
        {"GL_LINE_SMOOTH", GL_LINE_SMOOTH},
        {"GL_POINT_SMOOTH", GL_POINT_SMOOTH},
        {"GL_POLYGON_SMOOTH", GL_POLYGON_SMOOTH},
        {"GL_CULL_FACE", GL_CULL_FACE},
        {"GL_BLEND", GL_BLEND},
        {"GL_DEPTH_TEST", GL_DEPTH_TEST},
        {"GL_SCISSOR_TEST", GL_SCISSOR_TEST},
        {"GL_DITHER", GL_DITHER},
        {"GL_FRONT", GL_FRONT},
        {"GL_BACK", GL_BACK},
        {"GL_FRONT_AND_BACK", GL_FRONT_AND_BACK},
        {"GL_POINT", GL_POINT},
        {"GL_LINE", GL_LINE},
        {"GL_FILL", GL_FILL},
        {"GL_CW", GL_CW},
        {"GL_CCW", GL_CCW},
        {"GL_MODELVIEW", GL_MODELVIEW},
        {"GL_PROJECTION", GL_PROJECTION},
        {"GL_FLAT", GL_FLAT},
        {"GL_SMOOTH", GL_SMOOTH},
        {"GL_ZERO", GL_ZERO},
        {"GL_ONE", GL_ONE},
        {"GL_SRC_ALPHA", GL_SRC_ALPHA},
        {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"GL_COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT},
        {"GL_DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT},
        {"GL_STENCIL_BUFFER_BIT", GL_STENCIL_BUFFER_BIT},
        {"GL_ACCUM_BUFFER_BIT", GL_ACCUM_BUFFER_BIT},
    };
    return names;
}

// A printed argument as a GL name or a number; a bit mask "A | B" as the names' sum. nullopt for
// anything else.
std::optional<GLenum> glValue(const std::string& argument)
{
    GLenum value = 0;
    std::size_t start = 0;
    // Each pass reads one part and steps past its bar. "GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT"
    // is 41 characters long with its bar at 20: the first pass reads 0 to 19, the second starts at
    // 21 and takes the end, 41, as its bar, and start becomes 42, which ends the loop. The value
    // is 0x4000 | 0x100 = 0x4100.
    while (start <= argument.size()) {
        std::size_t bar = argument.find('|', start);
        if (bar == std::string::npos) {
            bar = argument.size();
        }
        std::string part = argument.substr(start, bar - start);
        // For a part that is blank, find_first_not_of gives npos and the whole part is erased; the
        // next line's npos + 1 wraps to 0, which erases nothing more.
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (const auto named = glNames().find(part); named != glNames().end()) {
            value |= named->second;
        } else if (const auto number = trace::parseNumber(part)) {
            // Names and numbers may be mixed in one mask, since each part is tried as a name first
            // and as a number after that.
            value |= static_cast<GLenum>(*number);
        } else {
            // One unreadable part spoils the whole argument: a mask with a bit left out would draw
            // something other than the traced call did.
            return std::nullopt;
        }
        start = bar + 1;
    }
    return value;
}

// How each call is issued: from its printed arguments, after they have been checked (how many,
// numbers or names), so that a handler never meets one it cannot read.
struct Handler {
    // Must equal the size of isName, and issue may index no further than this: readArguments
    // compares only this count with the call's before it indexes isName.
    std::size_t arguments;    // how many it takes
    std::vector<bool> isName; // which of them are GL names (the rest are numbers)
    // Gets every argument as a double, the GL names too, in the order the trace printed them.
    std::function<void(const std::vector<double>&)> issue;
};

// The table of every call that can be drawn again, looked up by the name without the array forms'
// "v". It is built on the first use and shared from then on, so the references and iterators that
// callers take into it stay valid.
const std::map<std::string, Handler>& handlers()
{
    using Numbers = std::vector<double>;
    // The table outlives this function's locals, so the handlers below capture f and e by value; a
    // capture by reference would dangle after the first call.
    const auto f = [](double number) { return static_cast<GLfloat>(number); };
    const auto e = [](double number) { return static_cast<GLenum>(number); };
    // One handler serves the two, three and four component forms, and fills in what GL itself
    // assumes for the missing ones: z is 0 and w is 1.
    const auto vertex = [](const Numbers& n) {
        glVertex4d(n[0], n[1], n.size() > 2 ? n[2] : 0.0, n.size() > 3 ? n[3] : 1.0);
    };
    // Components here run from 0 to 1, so a missing alpha is 1.0.
    const auto colour = [](const Numbers& n) {
        glColor4d(n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0);
    };
    // The byte forms need their own handler because GL maps 0 to 255 onto 0 to 1: 255 sent through
    // glColor4d would be clamped to 1, and so would 1, which as a byte is nearly black. A missing
    // alpha is 255 here.
    const auto colourBytes = [](const Numbers& n) {
        glColor4ub(static_cast<GLubyte>(n[0]), static_cast<GLubyte>(n[1]),
                   static_cast<GLubyte>(n[2]), static_cast<GLubyte>(n.size() > 3 ? n[3] : 255));
    };
    const std::vector<bool> numbers2(2, false);
    const std::vector<bool> numbers3(3, false);
    const std::vector<bool> numbers4(4, false);
    static const std::map<std::string, Handler> table = {
        {"glVertex2f", {2, numbers2, vertex}},
        {"glVertex2d", {2, numbers2, vertex}},
        {"glVertex2i", {2, numbers2, vertex}},
        {"glVertex2s", {2, numbers2, vertex}},
        {"glVertex3f", {3, numbers3, vertex}},
        {"glVertex3d", {3, numbers3, vertex}},
        {"glVertex3i", {3, numbers3, vertex}},
        {"glVertex4f", {4, numbers4, vertex}},
        {"glVertex4d", {4, numbers4, vertex}},
        {"glColor3f", {3, numbers3, colour}},
        {"glColor3d", {3, numbers3, colour}},
        {"glColor4f", {4, numbers4, colour}},
        {"glColor4d", {4, numbers4, colour}},
        {"glColor3ub", {3, numbers3, colourBytes}},
        {"glColor4ub", {4, numbers4, colourBytes}},
        {"glBegin", {1, {true}, [e](const Numbers& n) { glBegin(e(n[0])); }}},
        {"glEnd", {0, {}, [](const Numbers&) { glEnd(); }}},
        {"glClear", {1, {true}, [](const Numbers& n) { glClear(static_cast<GLbitfield>(n[0])); }}},
        {"glClearColor",
         {4, numbers4,
          [f](const Numbers& n) { glClearColor(f(n[0]), f(n[1]), f(n[2]), f(n[3])); }}},
        {"glLoadIdentity", {0, {}, [](const Numbers&) { glLoadIdentity(); }}},
        {"glOrtho",
         {6, std::vector<bool>(6, false),
          [](const Numbers& n) { glOrtho(n[0], n[1], n[2], n[3], n[4], n[5]); }}},
        {"glTranslatef", {3, numbers3, [](const Numbers& n) { glTranslated(n[0], n[1], n[2]); }}},
        {"glTranslated", {3, numbers3, [](const Numbers& n) { glTranslated(n[0], n[1], n[2]); }}},
        {"glScalef", {3, numbers3, [](const Numbers& n) { glScaled(n[0], n[1], n[2]); }}},
        {"glScaled", {3, numbers3, [](const Numbers& n) { glScaled(n[0], n[1], n[2]); }}},
        {"glRotatef", {4, numbers4, [](const Numbers& n) { glRotated(n[0], n[1], n[2], n[3]); }}},
        {"glRotated", {4, numbers4, [](const Numbers& n) { glRotated(n[0], n[1], n[2], n[3]); }}},
        {"glMatrixMode", {1, {true}, [e](const Numbers& n) { glMatrixMode(e(n[0])); }}},
        {"glPushMatrix", {0, {}, [](const Numbers&) { glPushMatrix(); }}},
        {"glPopMatrix", {0, {}, [](const Numbers&) { glPopMatrix(); }}},
        {"glEnable", {1, {true}, [e](const Numbers& n) { glEnable(e(n[0])); }}},
        {"glDisable", {1, {true}, [e](const Numbers& n) { glDisable(e(n[0])); }}},
        {"glLineStipple",
         {2, numbers2,
          [](const Numbers& n) {
              glLineStipple(static_cast<GLint>(n[0]), static_cast<GLushort>(n[1]));
          }}},
        {"glLineWidth", {1, {false}, [f](const Numbers& n) { glLineWidth(f(n[0])); }}},
        {"glPointSize", {1, {false}, [f](const Numbers& n) { glPointSize(f(n[0])); }}},
        {"glPolygonMode",
         {2, {true, true}, [e](const Numbers& n) { glPolygonMode(e(n[0]), e(n[1])); }}},
        {"glShadeModel", {1, {true}, [e](const Numbers& n) { glShadeModel(e(n[0])); }}},
        {"glCullFace", {1, {true}, [e](const Numbers& n) { glCullFace(e(n[0])); }}},
        {"glFrontFace", {1, {true}, [e](const Numbers& n) { glFrontFace(e(n[0])); }}},
        {"glBlendFunc",
         {2, {true, true}, [e](const Numbers& n) { glBlendFunc(e(n[0]), e(n[1])); }}},
        {"glViewport",
         {4, numbers4,
          [](const Numbers& n) {
              glViewport(static_cast<GLint>(n[0]), static_cast<GLint>(n[1]),
                         static_cast<GLsizei>(n[2]), static_cast<GLsizei>(n[3]));
          }}},
        {"glScissor",
         {4, numbers4,
          [](const Numbers& n) {
              glScissor(static_cast<GLint>(n[0]), static_cast<GLint>(n[1]),
                        static_cast<GLsizei>(n[2]), static_cast<GLsizei>(n[3]));
          }}},
        {"glFlush", {0, {}, [](const Numbers&) { glFlush(); }}},
        {"glFinish", {0, {}, [](const Numbers&) { glFinish(); }}},
    };
    return table;
}

// The call's arguments read as the handler takes them; nullopt, with the reason, if one of them
// cannot be read.
std::optional<std::vector<double>> readArguments(const trace::Call& call, const Handler& handler,
                                                 std::string& why)
{
    // The count comes first, because the loop below indexes isName by the call's own arguments.
    if (call.arguments.size() != handler.arguments) {
        why = call.name + " is given " + std::to_string(call.arguments.size()) +
              " arguments, not " + std::to_string(handler.arguments);
        return std::nullopt;
    }
    std::vector<double> values;
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        const std::string& argument = call.arguments[i];
        if (handler.isName[i]) {
            const std::optional<GLenum> value = glValue(argument);
            if (!value) {
                why = argument + " is not one of the GL names that the steps know";
                return std::nullopt;
            }
            // A double holds every 32-bit GLenum exactly, so the value comes back unchanged when
            // the handler casts it.
            values.push_back(*value);
        } else if (const auto number = trace::parseNumber(argument)) {
            values.push_back(*number);
        } else {
            why = "its argument " + argument + " is not a number";
            return std::nullopt;
        }
    }
    return values;
}

bool startsWith(const std::string& text, const std::string& start)
{
    // Searching backwards from position 0 can match only at position 0, so the rest of a long text
    // is never scanned.
    return text.rfind(start, 0) == 0;
}

// Column-major 4 x 4 matrix times (x, y, z, w).
void transform(const GLdouble* matrix, GLdouble* point)
{
    // Each row needs all four of the point's old components, so the result is gathered apart and
    // copied back only when it is complete.
    GLdouble result[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Column-major means that an element's column picks the group of four: the x
            // translation, row 0 of column 3, is matrix[12].
            result[row] += matrix[column * 4 + row] * point[column];
        }
    }
    for (int i = 0; i < 4; ++i) {
        point[i] = result[i];
    }
}

} // namespace

// Turns an array form into the plain call that the handlers know: glVertex2fv with the one
// argument "{0.5, 1}" becomes glVertex2f with the arguments 0.5 and 1. A call of any other name,
// or one whose argument is not printed as a braced list, comes back as it was. Nothing in draw
// does this step, so it has to happen before a call is handed over.
trace::Call unpacked(const trace::Call& call)
{
    static const std::regex arrayForm(R"(gl(Vertex|Color)[234](f|d|i|s|ub)v)");
    if (!std::regex_match(call.name, arrayForm) || call.arguments.size() != 1 ||
        call.arguments[0].rfind('{', 0) != 0) {
        return call;
    }
    trace::Call components = call;
    // Drops the final "v", which the pattern has just made certain is there.
    components.name.pop_back();
    components.arguments = trace::arrayElements(call.arguments[0]);
    return components;
}

// Calls that draw nothing in the replay: GLX calls, queries, and the choice of buffer. The choice
// of buffer cannot be repeated because the pbuffer is single-buffered: it has no back buffer for a
// traced glDrawBuffer(GL_BACK) to select.
bool passedOver(const trace::Call& call)
{
    return startsWith(call.name, "glX") || startsWith(call.name, "glGet") ||
           startsWith(call.name, "glIs") || call.name == "glDrawBuffer" ||
           call.name == "glReadBuffer";
}

// Empty means that draw can take the call, either by issuing it or by passing over it; otherwise
// the text says what stands in the way. It makes the same checks as draw without issuing anything,
// so it needs no GL context.
std::string whyNotReproduced(const trace::Call& call)
{
    if (passedOver(call)) {
        return {};
    }
    const auto handler = handlers().find(call.name);
    if (handler == handlers().end()) {
        return call.name + " is not one of the calls that the steps draw again";
    }
    std::string why;
    // Only the reason matters here: readArguments writes to it just when it fails, so it stays
    // empty for a call that can be read.
    readArguments(call, handler->second, why);
    return why;
}

// Opens a connection of its own and one pbuffer of the given size, which all later draws share. A
// constructor that throws gets no destructor call, so the failure after the display is opened
// closes it by hand.
Replayer::Replayer(int width, int height) : width_(width), height_(height)
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display to draw the steps in");
    }
    // Without a back buffer, drawing and reading both use the front buffer by default, so no swap
    // is needed before the pixels are read.
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DOUBLEBUFFER,
                              False,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display_, DefaultScreen(display_), attributes, &count);
    if (configs == nullptr || count == 0) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server offers no single-buffered RGB drawable to draw in");
    }
    config_ = configs[0];
    // Frees only the array; the chosen config is a handle that stays usable for the pbuffer and
    // for each draw's context.
    XFree(static_cast<void*>(configs));
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    drawable_ = glXCreatePbuffer(display_, config_, size);
}

Replayer::~Replayer()
{
    // The pbuffer goes first, since destroying it needs the connection that the next line closes.
    glXDestroyPbuffer(display_, drawable_);
    XCloseDisplay(display_);
}

// Issues the calls of before and then those of calls, reads the picture back, and works out where
// the last vertex landed if the sequence stops on one. Each call must have passed
// whyNotReproduced: a name without a handler throws std::out_of_range, and an unreadable argument
// throws std::invalid_argument.
Drawn Replayer::draw(const std::vector<trace::Call>& before, const std::vector<trace::Call>& calls)
{
    // A new context for each draw starts from GL's default state, so no matrix, colour or enabled
    // feature carries over from the previous draw. Its viewport becomes the whole pbuffer when it
    // is first made current. The pixels belong to the pbuffer, not to the context, so it is a
    // glClear among the calls that wipes the previous picture.
    GLXContext context = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    if (context == nullptr ||
        glXMakeContextCurrent(display_, drawable_, drawable_, context) == False) {
        throw std::runtime_error("cannot draw in the offscreen drawable");
    }
    bool open = false;
    const trace::Call* lastVertex = nullptr;
    // Pointers rather than copies: lastVertex points into these vectors and is still read after
    // the loop has ended.
    for (const std::vector<trace::Call>* part : {&before, &calls}) {
        for (const trace::Call& call : *part) {
            if (passedOver(call)) {
                continue;
            }
            const Handler& handler = handlers().at(call.name);
            std::string why;
            const std::optional<std::vector<double>> values = readArguments(call, handler, why);
            if (!values) {
                throw std::invalid_argument(why);
            }
            handler.issue(*values);
            // A glBegin inside a batch is refused, and a glEnd outside one: the batch is open
            // from the first glBegin to the next glEnd.
            open = call.name == "glBegin" ? true : call.name == "glEnd" ? false : open;
            // Any other issued call resets this, so it is set at the end only if the last issued
            // call was a vertex: glVertex2f then glEnd leaves it null. Calls passed over never get
            // here and do not reset it.
            lastVertex = startsWith(call.name, "glVertex") ? &call : nullptr;
        }
    }
    // A sequence may stop in the middle of a batch. GL refuses glReadPixels and the glGet calls
    // below until the batch is closed. Closing it also draws what is complete so far: three
    // vertices of GL_LINES give one line, and the third is dropped.
    if (open) {
        glEnd();
    }
    glFlush();

    Drawn drawn;
    drawn.picture.width = width_;
    drawn.picture.height = height_;
    const auto columns = static_cast<std::size_t>(width_);
    const auto rows = static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> bytes(columns * rows * 3);
    // GL's default pads each row to a multiple of 4 bytes: a row 5 pixels wide would take 16 bytes
    // instead of 15, which would overrun the buffer and shift every row after the first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    drawn.picture.pixels.resize(columns * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            // In a picture 2 wide and 3 high, row 0, column 1 is read from byte 3 and stored as
            // pixel (3 - 1 - 0) * 2 + 1 = 5, the last one.
            const std::size_t from = (row * columns + column) * 3;
            // GL reads the bottom row first; a frame holds the top row first.
            const std::size_t to = (rows - 1 - row) * columns + column;
            // Packed as 0xRRGGBB with the top byte 0: the bytes 255, 128, 0 become 0xFF8000.
            drawn.picture.pixels[to] = static_cast<std::uint32_t>(bytes[from]) << 16 |
                                       static_cast<std::uint32_t>(bytes[from + 1]) << 8 |
                                       bytes[from + 2];
        }
    }
    // The vertex goes through the matrices as they stand at the end: a batch's own calls
    // cannot change them.
    if (lastVertex != nullptr) {
        std::string why;
        // The optional holds a value here, because the loop above read these same arguments and
        // would have thrown if it could not.
        const std::vector<double> n =
            *readArguments(*lastVertex, handlers().at(lastVertex->name), why);
        // The defaults for z and w must stay those of the vertex handler, or the point reported
        // would not be the point drawn.
        GLdouble point[4] = {n[0], n[1], n.size() > 2 ? n[2] : 0.0, n.size() > 3 ? n[3] : 1.0};
        GLdouble modelView[16];
        GLdouble projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The order is GL's own: the model-view matrix first, then the projection.
        transform(modelView, point);
        transform(projection, point);
        // With w at 0 the vertex has no place in the window, and lastVertex is left unset.
        if (point[3] != 0) {
            // Dividing by w gives -1 to 1 across the viewport, which is then scaled to pixels.
            // With a view from -1.1 to 1.1 and a viewport 600 wide at 0, x = -1 becomes -0.909 and
            // lands at 0.0909 * 600 / 2 = 27.3. The product is a double before it is halved, so an
            // odd width loses nothing. Here y counts from the bottom, whereas the picture's rows
            // count from the top.
            drawn.lastVertex =
                WindowPoint{viewport[0] + (point[0] / point[3] + 1) * viewport[2] / 2,
                            viewport[1] + (point[1] / point[3] + 1) * viewport[3] / 2};
        }
    }
    // Released first, because GLX puts off destroying a context for as long as it is current.
    glXMakeContextCurrent(display_, None, None, nullptr);
    glXDestroyContext(display_, context);
    return drawn;
}

} // namespace replay
