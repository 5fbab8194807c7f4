// Shows the program's first frame (its second, where nothing clears) being drawn a step at a time:
// its set-up, then each batch, and inside each batch each vertex. Every step is one call of the
// frame, said in one line (the call, its source line and what it made: the primitive it completed,
// in the order OpenGL takes its vertices, and how many pixels that lit), with the picture that the
// window would show had the frame ended there: the calls up to that step drawn again by the real
// driver, the open batch ended and the frame flushed.
//   gallery_steps [--plain] [--strips] PROGRAM DIRECTORY
// PROGRAM is a tavrilon built with debug information, so that the trace names source lines.
// DIRECTORY gets step-NNN.png for each step, what the step changed marked (orange where it lit
// pixels, blue where it darkened them) and the vertex just sent ringed and numbered in cyan, and
// batch-NN.png, a contact sheet of each batch's steps; --plain also writes each step's picture
// unmarked, as plain/step-NNN.png; --strips also writes strips/NAME.png (triangle-strip.png) for
// each element whose picture shows its vertices' order: its vertices' steps side by side, cut as
// its contact sheet is, at 1:1 (the tour's strips, tools/step-pictures). steps.txt indexes the
// steps for their window (tools/gallery_step_viewer). A call that the steps cannot draw again is
// named, with its line, and the steps stop there. Status 0 when every call of the frame was
// stepped, 1 when the steps stopped short, a contact sheet could not be written or the program gave
// no whole first frame, 2 when it could not be run.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "call_listing.h"
#include "call_replay.h"
#include "child_process.h"
#include "gallery_description.h"
#include "image.h"
#include "observer.h"
#include "program_end.h"
#include "time_scale.h"
#include "x_window.h"

namespace {

// How long the run, and each contact sheet's montage, may take: 10 s on a fast machine, on the
// time scale (harness/processes/time_scale.h).
const std::chrono::milliseconds patience = harness::scaled(std::chrono::seconds{10});

// The marks' colours, none of which the gallery (white on black) uses.
constexpr std::uint32_t litMark = 0xFF8000;    // orange: pixels the step lit
constexpr std::uint32_t darkMark = 0x3060FF;   // blue: pixels the step darkened
constexpr std::uint32_t vertexMark = 0x00FFFF; // cyan: the vertex just sent, and its number
constexpr double ringRadius = 6.0;             // pixels, round the vertex just sent
constexpr int labelReach = 10; // pixels: the ring, and a digit of its number beside it
// A contact sheet shows each step cut to the batch's box, this many pixels round it, and each
// cut enlarged to fit a tile of this size; a strip shows the vertices' steps so cut, at 1:1.
constexpr int sheetMargin = 12;
constexpr int sheetTile = 240;
// The labels' font: DejaVu Sans from Debian's fonts-dejavu-core, as tools/label-gallery has it.
constexpr const char* sheetFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A vertex the frame sends, in scene units.
struct SentVertex {
    double x = 0;
    double y = 0;
};

// One glBegin ... glEnd of the frame: the batch's mode, its vertices, and the calls that make it.
// A glBegin inside an open batch is refused, so the batch runs on to the next glEnd.
struct Batch {
    std::string mode;      // as glBegin is given it, "GL_TRIANGLE_STRIP"
    std::size_t begin = 0; // where its glBegin is in the frame
    std::size_t end = 0;   // where its glEnd is; the frame's size when it never ends
    std::vector<SentVertex> vertices;
    std::string name;     // "the triangle strip", or "the GL_QUADS batch"
    bool matched = false; // whether it is an element of the gallery's description
    bool ordered = false; // whether it is one whose picture shows its vertices' order
    std::string element;  // the description's name of it, "triangle strip"; empty when unmatched
    // Where its glEnd is missing, so that it runs on through the next glBegin: how many vertices
    // it had before (the element it was meant to be); 0 for a batch that does not run on.
    std::size_t ownVertices = 0;
};

// What each call of the frame is to the batches: the batch it is in (-1 for none) and, for a
// vertex, its number in the batch from 1.
struct Place {
    int batch = -1;
    std::size_t vertex = 0;
};

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

bool isVertex(const trace::Call& call)
{
    return startsWith(call.name, "glVertex");
}

std::string sourceOf(const trace::Call& call)
{
    return call.source.empty() ? "its source line is not known" : call.source;
}

// The description's element that the batch draws, mode and vertices alike (those it had before
// it ran on, where its glEnd is missing); the axes are one batch of two elements, named "axes".
// None when no element matches.
std::optional<gallery::Element> describedElement(const Batch& batch)
{
    std::vector<gallery::Element> candidates = gallery::elements();
    gallery::Element axes = gallery::axes().front();
    axes.name = "axes";
    for (const gallery::Element& each : gallery::axes()) {
        if (&each != &gallery::axes().front()) {
            axes.vertices.insert(axes.vertices.end(), each.vertices.begin(), each.vertices.end());
        }
    }
    candidates.insert(candidates.begin(), axes);
    constexpr double tolerance = 1e-6; // scene units; the trace prints floats in full
    for (const gallery::Element& element : candidates) {
        const std::size_t own = batch.ownVertices > 0 ? batch.ownVertices : batch.vertices.size();
        if (gallery::glName(element.mode) != batch.mode || element.vertices.size() != own) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < element.vertices.size(); ++i) {
            same = same && std::abs(element.vertices[i].x - batch.vertices[i].x) < tolerance &&
                   std::abs(element.vertices[i].y - batch.vertices[i].y) < tolerance;
        }
        if (same) {
            return element;
        }
    }
    return std::nullopt;
}

// The frame's batches, and each call's place in them.
std::vector<Batch> findBatches(const std::vector<trace::Call>& frame, std::vector<Place>& places)
{
    std::vector<Batch> batches;
    places.assign(frame.size(), Place{});
    bool open = false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const trace::Call& call = frame[i];
        if (call.name == "glBegin" && !open && !call.arguments.empty()) {
            open = true;
            batches.push_back(
                Batch{call.arguments[0], i, frame.size(), {}, {}, false, false, {}, 0});
        } else if (call.name == "glBegin" && open && batches.back().ownVertices == 0) {
            batches.back().ownVertices = batches.back().vertices.size();
        }
        if (open) {
            places[i].batch = static_cast<int>(batches.size()) - 1;
        }
        if (open && isVertex(call) && call.arguments.size() >= 2) {
            Batch& batch = batches.back();
            batch.vertices.push_back({trace::parseNumber(call.arguments[0]).value_or(0),
                                      trace::parseNumber(call.arguments[1]).value_or(0)});
            places[i].vertex = batch.vertices.size();
        }
        if (open && call.name == "glEnd") {
            open = false;
            batches.back().end = i;
        }
    }
    for (Batch& batch : batches) {
        const std::optional<gallery::Element> element = describedElement(batch);
        batch.matched = element.has_value();
        batch.ordered = batch.matched && gallery::orderShows(element->mode);
        batch.element = batch.matched ? element->name : "";
        batch.name = batch.matched ? "the " + element->name : "the " + batch.mode + " batch";
    }
    return batches;
}

// "the batch of the triangle strip", or "the GL_QUADS batch".
std::string batchOf(const Batch& batch)
{
    return batch.matched ? "the batch of " + batch.name : batch.name;
}

// "1-2-4-3" from vertex numbers.
std::string joined(const std::vector<std::size_t>& numbers)
{
    std::string text;
    for (std::size_t number : numbers) {
        text += (text.empty() ? "" : "-") + std::to_string(number);
    }
    return text;
}

// Twice the signed area of the triangle of three vertices, numbered from 1.
double doubleArea(const Batch& batch, std::size_t a, std::size_t b, std::size_t c)
{
    const SentVertex& p = batch.vertices[a - 1];
    const SentVertex& q = batch.vertices[b - 1];
    const SentVertex& r = batch.vertices[c - 1];
    return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
}

// Whether a triangle of three vertices, numbered from 1, has an area: the vertices come from
// floats printed in decimal, so three on one line are on it only to within their rounding.
bool hasArea(const Batch& batch, std::size_t a, std::size_t b, std::size_t c)
{
    constexpr double noArea = 1e-9; // square scene units
    return std::abs(doubleArea(batch, a, b, c)) > noArea;
}

// Whether the outline of four vertices, numbered from 1 and gone round in this order, is convex:
// OpenGL draws a quad only where it is, and leaves the pixels of any other to the implementation.
bool convex(const Batch& batch, const std::vector<std::size_t>& outline)
{
    bool anyLeft = false;
    bool anyRight = false;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const double turn = doubleArea(batch, outline[i], outline[(i + 1) % outline.size()],
                                       outline[(i + 2) % outline.size()]);
        anyLeft = anyLeft || turn > 0;
        anyRight = anyRight || turn < 0;
    }
    return !anyLeft || !anyRight;
}

// ", which is not convex (...)" where the quad's outline is not.
std::string convexSaid(const Batch& batch, const std::vector<std::size_t>& outline)
{
    return convex(batch, outline) ? ""
                                  : ", which is not convex: OpenGL leaves the pixels of such a "
                                    "quad to the implementation";
}

// How many pixels a step lit and darkened.
struct Change {
    int lit = 0;
    int darkened = 0;
};

Change changeBetween(const harness::Image& before, const harness::Image& after)
{
    Change change;
    for (std::size_t i = 0; i < after.pixels.size(); ++i) {
        if (before.pixels[i] != after.pixels[i]) {
            ++(after.pixels[i] != harness::black ? change.lit : change.darkened);
        }
    }
    return change;
}

// ": 412 pixels lit", ": nothing new is drawn", with the pixels darkened where there are any.
std::string pixelsSaid(const Change& change)
{
    std::string text = change.lit == 0   ? ": nothing new is drawn"
                       : change.lit == 1 ? ": 1 pixel lit"
                                         : ": " + std::to_string(change.lit) + " pixels lit";
    if (change.darkened > 0) {
        text += ", " + std::to_string(change.darkened) + " darkened";
    }
    return text;
}

// What a filled primitive made: its pixels, or why it made none.
std::string filledSaid(bool hasArea, const Change& change)
{
    if (!hasArea) {
        return ", which has no area" + pixelsSaid(change);
    }
    if (change.lit == 0) {
        return ": nothing new is drawn, its pixels were lit already";
    }
    return pixelsSaid(change);
}

// What vertex j of the batch made, by the batch's mode; the picture ends the batch after it.
std::string vertexSaid(const Batch& batch, std::size_t j, const Change& change)
{
    const std::string& mode = batch.mode;
    const std::string head = "vertex " + std::to_string(j) + " of " + batch.name;
    if (mode == "GL_POINTS") {
        return head + " makes point " + std::to_string(j) + pixelsSaid(change);
    }
    if (mode == "GL_LINES") {
        return j % 2 == 1
                   ? head + " starts a segment, drawn when its pair comes" + pixelsSaid(change)
                   : head + " makes segment " + joined({j - 1, j}) + pixelsSaid(change);
    }
    if (mode == "GL_LINE_STRIP" || mode == "GL_LINE_LOOP") {
        if (j == 1) {
            return head + " starts the " + (mode == "GL_LINE_LOOP" ? "loop" : "strip") +
                   ": a segment needs two vertices" + pixelsSaid(change);
        }
        std::string text = head + ": segment " + joined({j - 1, j});
        if (mode == "GL_LINE_LOOP") {
            text += "; the edge back to vertex 1 closes the loop from whichever vertex is last at "
                    "glEnd (drawn here from " +
                    std::to_string(j) + ")";
        }
        return text + pixelsSaid(change);
    }
    if (mode == "GL_TRIANGLES") {
        if (j % 3 != 0) {
            return head + ": a triangle needs three vertices" + pixelsSaid(change);
        }
        return head + " makes triangle " + joined({j - 2, j - 1, j}) +
               filledSaid(hasArea(batch, j - 2, j - 1, j), change);
    }
    if (mode == "GL_TRIANGLE_STRIP") {
        if (j < 3) {
            return head + ": the strip's first triangle needs three vertices" + pixelsSaid(change);
        }
        std::string text = head + " makes triangle " + joined({j - 2, j - 1, j});
        // OpenGL takes every second triangle of a strip with its first two vertices swapped, so
        // that every triangle of the strip faces the same way.
        if ((j - 2) % 2 == 0) {
            text += " (taken as " + joined({j - 1, j - 2, j}) +
                    ", so that every triangle faces the same way)";
        }
        return text + filledSaid(hasArea(batch, j - 2, j - 1, j), change);
    }
    if (mode == "GL_TRIANGLE_FAN") {
        if (j < 3) {
            return head +
                   (j == 1 ? " is the hub that every triangle shares"
                           : ": the first triangle needs a third vertex") +
                   pixelsSaid(change);
        }
        return head + " makes triangle " + joined({1, j - 1, j}) +
               filledSaid(hasArea(batch, 1, j - 1, j), change);
    }
    if (mode == "GL_QUADS") {
        if (j % 4 != 0) {
            return head + ": a quad needs four vertices" + pixelsSaid(change);
        }
        return head + " makes quad " + joined({j - 3, j - 2, j - 1, j}) +
               convexSaid(batch, {j - 3, j - 2, j - 1, j}) +
               filledSaid(hasArea(batch, j - 3, j - 2, j - 1) || hasArea(batch, j - 3, j - 1, j),
                          change);
    }
    if (mode == "GL_QUAD_STRIP") {
        if (j < 4 || j % 2 == 1) {
            return head + ": the strip takes its vertices in pairs, and a quad needs two pairs" +
                   pixelsSaid(change);
        }
        // Each new pair makes a quad with the pair before it, gone round as j-3, j-2, j, j-1.
        return head + " makes quad " + joined({j - 3, j - 2, j, j - 1}) + " (not " +
               joined({j - 3, j - 2, j - 1, j}) + ")" +
               convexSaid(batch, {j - 3, j - 2, j, j - 1}) +
               filledSaid(hasArea(batch, j - 3, j - 2, j) || hasArea(batch, j - 3, j, j - 1),
                          change);
    }
    if (mode == "GL_POLYGON") {
        if (j < 3) {
            return head + ": a polygon needs three vertices" + pixelsSaid(change);
        }
        std::vector<std::size_t> outline;
        for (std::size_t i = 1; i <= j; ++i) {
            outline.push_back(i);
        }
        return head + ": the polygon " + joined(outline) + ", drawn as if glEnd came now" +
               pixelsSaid(change);
    }
    return head + pixelsSaid(change);
}

// How many vertices the batch's mode leaves over at its glEnd, drawing nothing.
std::size_t leftOver(const Batch& batch)
{
    const std::size_t n = batch.vertices.size();
    const std::string& mode = batch.mode;
    if (mode == "GL_LINES") {
        return n % 2;
    }
    if (mode == "GL_TRIANGLES") {
        return n % 3;
    }
    if (mode == "GL_QUADS") {
        return n % 4;
    }
    if (mode == "GL_QUAD_STRIP") {
        return n < 4 ? n : n % 2;
    }
    if (mode == "GL_LINE_STRIP" || mode == "GL_LINE_LOOP") {
        return n < 2 ? n : 0;
    }
    if (mode == "GL_TRIANGLE_STRIP" || mode == "GL_TRIANGLE_FAN" || mode == "GL_POLYGON") {
        return n < 3 ? n : 0;
    }
    return 0;
}

// How the mode takes its vertices, for the batch's glBegin.
std::string modeSaid(const std::string& mode)
{
    if (mode == "GL_POINTS") {
        return "each vertex is a point";
    }
    if (mode == "GL_LINES") {
        return "each pair of vertices is a segment of its own";
    }
    if (mode == "GL_LINE_STRIP") {
        return "each vertex after the first is joined to the one before it";
    }
    if (mode == "GL_LINE_LOOP") {
        return "a strip whose last vertex is joined back to the first at glEnd";
    }
    if (mode == "GL_TRIANGLES") {
        return "each three vertices are a triangle";
    }
    if (mode == "GL_TRIANGLE_STRIP") {
        return "each vertex from the third makes a triangle with the two before it";
    }
    if (mode == "GL_TRIANGLE_FAN") {
        return "each vertex from the third makes a triangle with the one before it and the first";
    }
    if (mode == "GL_QUADS") {
        return "each four vertices are a quad";
    }
    if (mode == "GL_QUAD_STRIP") {
        return "each pair of vertices from the second makes a quad with the pair before it";
    }
    if (mode == "GL_POLYGON") {
        return "all its vertices are one convex polygon";
    }
    return "a mode that the steps do not know";
}

// The stipple pattern in words.
std::string patternSaid(const std::string& argument)
{
    const auto pattern = trace::parseNumber(argument);
    if (!pattern) {
        return "stippled";
    }
    switch (static_cast<unsigned>(*pattern)) {
    case 0x0101: return "dotted";
    case 0x00FF: return "dashed";
    case 0x1C47: return "dash-dot-dash";
    case 0xFFFF: return "solid";
    default: return "stippled";
    }
}

// What a call outside the vertices made: the set-up's and the state calls, and the batches'
// glBegin and glEnd.
std::string stateSaid(const trace::Call& call, bool stipple, const Change& change)
{
    const std::string& name = call.name;
    const std::string first = call.arguments.empty() ? "" : call.arguments[0];
    if (name == "glClear") {
        return "the window is cleared to the clear colour" +
               (change.lit > 0 || change.darkened > 0 ? pixelsSaid(change) : "");
    }
    if (name == "glLineStipple") {
        const std::string pattern = call.arguments.size() > 1 ? call.arguments[1] : "";
        return "nothing drawn; the " + patternSaid(pattern) + " lines that follow use it" +
               (stipple ? "" : ", once GL_LINE_STIPPLE is enabled");
    }
    if (name == "glEnable" || name == "glDisable") {
        const bool on = name == "glEnable";
        if (first == "GL_LINE_STIPPLE") {
            return std::string("nothing drawn; the lines that follow are ") +
                   (on ? "stippled" : "solid");
        }
        return "nothing drawn; what follows is drawn with " + first + (on ? " on" : " off");
    }
    if (name == "glLineWidth") {
        return "nothing drawn; the lines that follow are " + first + " pixels wide";
    }
    if (name == "glPointSize") {
        return "nothing drawn; the points that follow are " + first + " pixels wide";
    }
    if (startsWith(name, "glColor")) {
        return "nothing drawn; the vertices that follow take this colour";
    }
    if (name == "glClearColor") {
        return "nothing drawn; the next glClear clears to this colour";
    }
    if (name == "glFlush" || name == "glFinish") {
        return "the frame is handed to the screen: this is the picture the window shows";
    }
    if (name == "glLoadIdentity" || name == "glOrtho" || startsWith(name, "glTranslate") ||
        startsWith(name, "glRotate") || startsWith(name, "glScale") || name == "glPushMatrix" ||
        name == "glPopMatrix" || name == "glMatrixMode") {
        return "nothing drawn; the vertices that follow go through the matrix it leaves";
    }
    return "nothing drawn" + (change.lit > 0 || change.darkened > 0 ? pixelsSaid(change) : "");
}

// Where a pixel is in a frame's pixels: its column, and its row from the top.
std::size_t pixelIndex(int width, int column, int imageRow)
{
    return static_cast<std::size_t>(imageRow) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column);
}

// A picture's pixel, in window coordinates (row 0 at the bottom), set where it is inside.
void paint(harness::Image& picture, int column, int row, std::uint32_t colour)
{
    if (picture.contains(column, row)) {
        picture.pixels[pixelIndex(picture.width, column, picture.height - 1 - row)] = colour;
    }
}

// A vertex's number in digits of 3 x 5 cells, each cell 2 pixels, its lower left corner at
// (column, row). Each digit is five rows of three bits, the top row first.
void paintNumber(harness::Image& picture, std::size_t number, int column, int row)
{
    constexpr int cell = 2;
    static const std::uint16_t digits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                             0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    const std::string text = std::to_string(number);
    for (std::size_t d = 0; d < text.size(); ++d) {
        const std::uint16_t glyph = digits[text[d] - '0'];
        for (int cellRow = 0; cellRow < 5; ++cellRow) {
            for (int cellColumn = 0; cellColumn < 3; ++cellColumn) {
                if ((glyph >> (14 - (cellRow * 3 + cellColumn)) & 1) == 0) {
                    continue;
                }
                for (int dy = 0; dy < cell; ++dy) {
                    for (int dx = 0; dx < cell; ++dx) {
                        paint(picture,
                              column + static_cast<int>(d) * 4 * cell + cellColumn * cell + dx,
                              row + (4 - cellRow) * cell + dy, vertexMark);
                    }
                }
            }
        }
    }
}

// The step's picture with what it changed marked, and the vertex just sent ringed and numbered.
harness::Image marked(const harness::Image& before, const replay::Drawn& drawn,
                      std::size_t vertexNumber)
{
    harness::Image picture = drawn.picture;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (before.pixels[i] != drawn.picture.pixels[i]) {
            picture.pixels[i] = drawn.picture.pixels[i] != harness::black ? litMark : darkMark;
        }
    }
    if (drawn.lastVertex) {
        const double x = drawn.lastVertex->x;
        const double y = drawn.lastVertex->y;
        const int reach = static_cast<int>(ringRadius) + 1;
        for (int row = static_cast<int>(y) - reach; row <= static_cast<int>(y) + reach; ++row) {
            for (int column = static_cast<int>(x) - reach; column <= static_cast<int>(x) + reach;
                 ++column) {
                const double distance = std::hypot(column + 0.5 - x, row + 0.5 - y);
                if (std::abs(distance - ringRadius) < 0.75) {
                    paint(picture, column, row, vertexMark);
                }
            }
        }
        paintNumber(picture, vertexNumber, static_cast<int>(x) + reach + 2,
                    static_cast<int>(y) + 2);
    }
    return picture;
}

// A box of pixels, in image coordinates (row 0 at the top), as ImageMagick crops.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    void take(int column, int imageRow)
    {
        if (right < left) {
            left = right = column;
            top = bottom = imageRow;
            return;
        }
        left = std::min(left, column);
        right = std::max(right, column);
        top = std::min(top, imageRow);
        bottom = std::max(bottom, imageRow);
    }
};

// One step as the contact sheet of its batch takes it.
struct SheetEntry {
    std::string picture;
    std::string label;
};

// A contact sheet being written by ImageMagick's montage, which runs while the steps go on.
struct PendingSheet {
    std::string path;
    std::string batchName;
    std::unique_ptr<harness::ChildProcess> montage;
};

// How a sheet sets out its steps: a contact sheet of a batch's steps, six a row, each enlarged
// and labelled; or a strip of an element's vertices, in one row, each at 1:1 and unlabelled (the
// vertex's ringed number says which it is).
struct SheetLayout {
    std::string geometry; // montage's -geometry: each tile's size, and the gap round it
    std::string tiles;    // montage's -tile: columns x rows
    bool labelled = false;
};

SheetLayout contactSheet()
{
    return {std::to_string(sheetTile) + "x" + std::to_string(sheetTile) + "+4+4", "6x", true};
}

SheetLayout strip(std::size_t steps)
{
    return {"+2+2", std::to_string(steps) + "x1", false};
}

// Starts writing a batch's sheet: each of its steps cut to the box round everything the batch
// changed and every vertex it sent.
PendingSheet startSheet(const std::vector<SheetEntry>& entries, Box box, int width, int height,
                        const SheetLayout& layout, const std::string& path,
                        const std::string& batchName)
{
    box.left = std::max(0, box.left - sheetMargin);
    box.top = std::max(0, box.top - sheetMargin);
    box.right = std::min(width - 1, box.right + sheetMargin);
    box.bottom = std::min(height - 1, box.bottom + sheetMargin);
    const std::string crop = "[" + std::to_string(box.right - box.left + 1) + "x" +
                             std::to_string(box.bottom - box.top + 1) + "+" +
                             std::to_string(box.left) + "+" + std::to_string(box.top) + "]";
    harness::ChildOptions options;
    options.arguments = {"-font",     sheetFont,       "-background", "#303030",
                         "-fill",     "white",         "-filter",     "point",
                         "-geometry", layout.geometry, "-tile",       layout.tiles};
    for (const SheetEntry& entry : entries) {
        if (layout.labelled) {
            options.arguments.insert(options.arguments.end(), {"-label", entry.label});
        }
        options.arguments.push_back(entry.picture + crop);
    }
    options.arguments.push_back(path);
    return {path, batchName, std::make_unique<harness::ChildProcess>("montage", options)};
}

// Waits for the contact sheets to be written, and says any that could not be; false if one
// could not.
bool finishSheets(std::vector<PendingSheet>& sheets)
{
    bool written = true;
    for (PendingSheet& sheet : sheets) {
        harness::ChildProcess& montage = *sheet.montage;
        const std::optional<harness::ExitResult> end = montage.waitForExit(patience);
        if (!end) {
            montage.kill();
        }
        if (!end || !end->exited || end->status != 0) {
            std::cout << sheet.batchName << ", contact sheet: " << sheet.path << " not written ("
                      << (end ? "montage ended with " + harness::describe(*end) + ": " +
                                    montage.standardError()
                              : "montage did not finish in " + harness::describeLimit(patience))
                      << ")\n";
            written = false;
        }
    }
    sheets.clear();
    return written;
}

std::string numbered(const std::string& directory, const std::string& stem, std::size_t number,
                     int digits)
{
    std::ostringstream path;
    path << directory << "/" << stem << std::setw(digits) << std::setfill('0') << number << ".png";
    return path.str();
}

// Says why the run gave no whole first frame to step, in the harness's words; false when it gave
// one.
bool noWholeFrame(const harness::Observation& run, const trace::Frames& frames)
{
    if (!run.died.empty()) {
        std::cout << run.died
                  << "\nno steps: the program died before its first frame could be "
                     "stepped (script/compare says more)\n";
        return true;
    }
    if (!run.windowShown) {
        std::cout << "the program showed no window: " << run.windowMissing << "\n";
        return true;
    }
    if (frames.frames.empty()) {
        std::cout << "no steps: the trace holds no frame (glClear ... glFlush)\n";
        return true;
    }
    if (run.stuck && frames.frames.front().back().name != "glFlush") {
        std::cout << "the first frame never finished: the program did not end on q. It was\n"
                  << harness::describe(*run.stuck, "  ")
                  << "\nno steps: a frame that never ends has no last step (script/compare says "
                     "more)\n";
        return true;
    }
    return false;
}

// The file name of an element's strip: "triangle strip" gives "triangle-strip.png".
std::string stripFile(const std::string& element)
{
    std::string name;
    for (const char c : element) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (kept) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    return name + ".png";
}

int step(const std::string& program, const std::string& directory, bool plain, bool strips)
{
    harness::RunPlan plan;
    plan.program = program;
    plan.traced = true;
    plan.patience = patience;
    plan.callsRead = harness::unshownCallsRead;
    harness::XConnection x; // to a private X server; DISPLAY names it from here on
    const harness::Observation run = harness::observeProgram(x, plan);
    const trace::Frames frames = trace::splitFrames(run.calls);
    if (noWholeFrame(run, frames)) {
        return 1;
    }
    std::vector<trace::Call> frame;
    for (const trace::Call& call : frames.frames.front()) {
        frame.push_back(replay::unpacked(call));
    }
    // The state calls made before the frame (the viewport of the window's first reshape) are
    // drawn again before it; those of the window system are passed over.
    std::vector<trace::Call> before;
    for (const trace::Call& call : run.calls) {
        if (call.number >= frame.front().number) {
            break;
        }
        if (replay::passedOver(call)) {
            continue;
        }
        if (const std::string why = replay::whyNotReproduced(replay::unpacked(call));
            !why.empty()) {
            std::cout << "before " << trace::firstFrameName(frames) << ", " << call.text << " ("
                      << sourceOf(call) << "): the steps cannot draw it again (" << why
                      << "), so none are shown: they would not be what the program draws\n";
            return 1;
        }
        before.push_back(replay::unpacked(call));
    }

    std::filesystem::create_directories(plain ? directory + "/plain" : directory);
    if (strips) {
        std::filesystem::create_directories(directory + "/strips");
    }
    // The steps' index, for their window (tools/gallery_step_viewer): a line per step, its
    // batch's number (0 outside every batch), a tab, and the step's line.
    std::ofstream index(directory + "/steps.txt");
    const int width = run.picture ? run.picture->width : 600;
    const int height = run.picture ? run.picture->height : 600;
    replay::Replayer replayer(width, height);
    std::vector<Place> places;
    const std::vector<Batch> batches = findBatches(frame, places);

    std::cout << trace::firstFrameName(frames) << ", " << frame.size()
              << " calls, a step each; every picture is "
              << "what the window would show had the frame ended there\n(orange: pixels the step "
                 "lit; blue: pixels it darkened; cyan: the vertex just sent)\n";
    harness::Image previous{
        width, height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), harness::black)};
    std::vector<trace::Call> prefix;
    std::vector<SheetEntry> sheet;
    std::vector<SheetEntry> vertexSteps; // the batch's steps that send a vertex, for its strip
    std::vector<PendingSheet> sheets;
    Box box;
    bool stipple = false;
    int batchShown = -1;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const trace::Call& call = frame[i];
        const Place& place = places[i];
        const std::string stepName =
            "step " + std::to_string(i + 1) + ": " + call.text + " (" + sourceOf(call) + ")";
        if (const std::string why = replay::whyNotReproduced(call); !why.empty()) {
            std::cout << stepName << ": the steps cannot draw it again (" << why
                      << "), so they stop here rather than show what the program may not draw\n";
            finishSheets(sheets);
            return 1;
        }
        if (place.batch >= 0 && place.batch != batchShown) {
            batchShown = place.batch;
            const Batch& batch = batches[static_cast<std::size_t>(place.batch)];
            std::cout << "\n"
                      << (batch.matched
                              ? batch.name + " (" + batch.mode + ", " +
                                    sourceOf(frame[batch.begin]) +
                                    (batch.ownVertices > 0 ? ", its glEnd missing" : "") + ")"
                              : batch.name + " of " + sourceOf(frame[batch.begin]) +
                                    ", which is no element of the gallery")
                      << ": " << modeSaid(batch.mode) << "\n";
        }
        prefix.push_back(call);
        const replay::Drawn drawn = replayer.draw(before, prefix);
        const Change change = changeBetween(previous, drawn.picture);

        std::string said;
        const Batch* batch =
            place.batch >= 0 ? &batches[static_cast<std::size_t>(place.batch)] : nullptr;
        if (place.vertex > 0) {
            said = vertexSaid(*batch, place.vertex, change);
        } else if (batch != nullptr && call.name == "glBegin" && i == batch->begin) {
            said = "opens " + batchOf(*batch) + pixelsSaid(change);
        } else if (batch != nullptr && call.name == "glEnd" && i == batch->end) {
            const std::size_t over = leftOver(*batch);
            said = "ends " + batchOf(*batch) +
                   (batch->mode == "GL_LINE_LOOP" && batch->vertices.size() >= 2
                        ? ", the loop closed by the edge " + joined({batch->vertices.size(), 1})
                        : "") +
                   (over > 0 ? "; " + std::to_string(over) + (over > 1 ? " vertices" : " vertex") +
                                   " left over, which " + (over > 1 ? "draw" : "draws") + " nothing"
                             : "") +
                   pixelsSaid(change);
        } else if (batch != nullptr && call.name == "glBegin") {
            said = "refused (GL_INVALID_OPERATION), since " + batch->name + " is still open: its " +
                   "glEnd is missing, and the vertices that follow run on in it as " + batch->mode;
        } else if (batch != nullptr && !startsWith(call.name, "glColor")) {
            said = "refused (GL_INVALID_OPERATION) inside " + batch->name +
                   ", which is still open: nothing changes";
        } else if (batch == nullptr && isVertex(call)) {
            said = "a vertex outside glBegin ... glEnd, which OpenGL takes as no vertex of "
                   "anything" +
                   pixelsSaid(change);
        } else if (batch == nullptr && call.name == "glEnd") {
            said = "refused (GL_INVALID_OPERATION): no batch is open" + pixelsSaid(change);
        } else {
            said = stateSaid(call, stipple, change);
        }
        if (batch == nullptr && (call.name == "glEnable" || call.name == "glDisable") &&
            !call.arguments.empty() && call.arguments[0] == "GL_LINE_STIPPLE") {
            stipple = call.name == "glEnable";
        }
        if (batch != nullptr && call.name == "glFlush") {
            said += "; the batch is still open at the frame's end, and this picture ends it as "
                    "glEnd would";
        }

        const std::string path = numbered(directory, "step-", i + 1, 3);
        const harness::Image picture = marked(previous, drawn, place.vertex);
        const bool written =
            harness::writePng(picture, path) &&
            (!plain ||
             harness::writePng(drawn.picture, numbered(directory + "/plain", "step-", i + 1, 3)));
        std::cout << stepName << ": " << said << "\n  " << (written ? "" : "could not write ")
                  << path << "\n";
        index << place.batch + 1 << '\t' << stepName << ": " << said << '\n' << std::flush;

        // The batch's contact sheet: its steps from glBegin to glEnd, cut to what it changed.
        if (batch != nullptr) {
            for (int row = 0; row < height; ++row) {
                for (int column = 0; column < width; ++column) {
                    const std::size_t at = pixelIndex(width, column, row);
                    if (previous.pixels[at] != drawn.picture.pixels[at]) {
                        box.take(column, row);
                    }
                }
            }
            // The vertex's ring and number (up to three digits, to the right and above).
            if (drawn.lastVertex) {
                const int column = static_cast<int>(drawn.lastVertex->x);
                const int imageRow = height - 1 - static_cast<int>(drawn.lastVertex->y);
                box.take(column - labelReach, imageRow + labelReach);
                box.take(column + 3 * labelReach, imageRow - 2 * labelReach);
            }
            sheet.push_back(
                {path, "step " + std::to_string(i + 1) +
                           (place.vertex > 0 ? ": vertex " + std::to_string(place.vertex)
                                             : ": " + call.name)});
            if (place.vertex > 0) {
                vertexSteps.push_back(sheet.back());
            }
            if (i == batch->end || i + 1 == frame.size()) {
                const std::string sheetPath =
                    numbered(directory, "batch-", static_cast<std::size_t>(place.batch) + 1, 2);
                if (box.right >= box.left) {
                    sheets.push_back(startSheet(sheet, box, width, height, contactSheet(),
                                                sheetPath, batch->name));
                    std::cout << "  " << batch->name << ", contact sheet: " << sheetPath << "\n";
                }
                // An element whose picture shows its vertices' order, in a strip of them.
                if (strips && box.right >= box.left && batch->ordered && batch->ownVertices == 0) {
                    const std::string stripPath =
                        directory + "/strips/" + stripFile(batch->element);
                    sheets.push_back(startSheet(vertexSteps, box, width, height,
                                                strip(vertexSteps.size()), stripPath, batch->name));
                    std::cout << "  " << batch->name << ", vertex by vertex: " << stripPath << "\n";
                }
                if (box.right < box.left) {
                    std::cout << "  " << batch->name
                              << ", contact sheet: none, since the batch changed no pixel\n";
                }
                sheet.clear();
                vertexSteps.clear();
                box = Box{};
            }
        }
        previous = drawn.picture;
    }
    return finishSheets(sheets) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool plain = false;
    bool strips = false;
    while (!arguments.empty() && (arguments[0] == "--plain" || arguments[0] == "--strips")) {
        (arguments[0] == "--plain" ? plain : strips) = true;
        arguments.erase(arguments.begin());
    }
    if (arguments.size() != 2) {
        std::cerr << "usage: " << argv[0] << " [--plain] [--strips] PROGRAM DIRECTORY\n";
        return 2;
    }
    try {
        return step(arguments[0], arguments[1], plain, strips);
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 2;
    }
}
