// Prints the labels of docs/gallery.png: every element of the gallery named by its mode, and the
// vertices of the batches whose order matters numbered in the order they are submitted.
//   gallery_labels            an ImageMagick draw script (convert -draw), in the picture's pixels
//   gallery_labels --canvas   the picture's size and where the enlarged screenshot goes in it
//   gallery_labels --list     one line per label: what it names, where it points, its box
// tools/label-gallery puts the screenshot and the labels together.
#include "scene_mapping.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The labelled picture: the screenshot enlarged so that each of its pixels becomes a square of
// scale x scale, in a black frame wide enough on the left for the labels of the stippled lines.
constexpr int scale = 2;
constexpr int leftMargin = 250;
constexpr int rightMargin = 20;
constexpr int topMargin = 20;
constexpr int bottomMargin = 20;
constexpr int screenshotSize = scene_mapping::defaultWindowSize;
constexpr int pictureWidth = leftMargin + scale * screenshotSize + rightMargin;
constexpr int pictureHeight = topMargin + scale * screenshotSize + bottomMargin;

// The font that tools/label-gallery draws with, DejaVu Sans Mono Bold, measured in ems: every
// character advances the same width, capitals and digits stand cap-height tall on the baseline,
// and no glyph rises above the ascent or falls below the descent. ImageMagick's text renderer
// fits the font to the pixel grid, so a character advances the whole number of pixels nearest
// to its width.
constexpr double advancePerEm = 1233.0 / 2048.0;
constexpr double capHeightPerEm = 1493.0 / 2048.0;
constexpr double ascentPerEm = 1901.0 / 2048.0;
constexpr double descentPerEm = 483.0 / 2048.0;

// Modes are named in amber, vertex numbers in sky blue: neither is white, so the picture's own
// pixels stay told apart from the labels.
struct Style {
    const char* colour;
    double fontSize; // pixels per em
};
constexpr Style modeStyle = {"#FFC040", 18.0};
constexpr Style numberStyle = {"#50C8FF", 16.0};

// How far a vertex number's centre stands from its vertex, in picture pixels.
constexpr double numberDistance = 16.0;

struct ScenePoint {
    double x;
    double y;
};

// A position in the labelled picture, in pixels from its top-left corner.
struct PicturePoint {
    double x;
    double y;
};

// A pixel of the screenshot: its column and its image row (row 0 at the top).
struct Pixel {
    int column;
    int row;
};

// Where a label's text goes relative to its reference point: the point is the text's left
// end, its middle or its right end, and always the middle of its capitals' height.
enum class Align { left, centre, right };

// A label that names a batch by its mode. The anchor is a point of the element that is drawn
// white; the text goes at a place of its own, beside the element or out in the margin.
struct ModeLabel {
    int batch; // the batch's place in the frame: 0 for the axes, 1 to 16 for the gallery
    const char* text;
    ScenePoint anchor;
    ScenePoint textAt;
    Align align;
};

// On which side of its vertex a vertex number goes.
enum class Side { left, right, above, below, aboveLeft, aboveRight, belowLeft, belowRight };

struct NumberedVertex {
    ScenePoint vertex;
    Side side;
};

// A batch whose vertices are numbered from 1, in the order the gallery submits them.
struct NumberedBatch {
    int batch;
    std::vector<NumberedVertex> vertices;
};

// One mode label per batch, in the order the frame draws them. Everything is in scene units:
// each anchor lies on its element, each text where the picture is black (the test in
// tests/tools/ checks both against the screenshot).
const std::vector<ModeLabel> modeLabels = {
    // Below the right-hand end of the horizontal axis.
    {0, "GL_LINES (the axes)", {0.95, 0.0}, {1.0, -0.045}, Align::right},
    // The six stippled lines, each named in the left margin on its own row; the anchor is the
    // right-hand end, where every pattern starts with a lit pixel.
    {1, "GL_LINES 0x0101 width 1", {-0.1, 1.0}, {-1.06, 1.0}, Align::right},
    {2, "GL_LINES 0x00FF width 1", {-0.1, 0.9}, {-1.06, 0.9}, Align::right},
    {3, "GL_LINES 0x1C47 width 1", {-0.1, 0.8}, {-1.06, 0.8}, Align::right},
    {4, "GL_LINES 0x0101 width 5", {-0.1, 0.7}, {-1.06, 0.7}, Align::right},
    {5, "GL_LINES 0x00FF width 5", {-0.1, 0.6}, {-1.06, 0.6}, Align::right},
    {6, "GL_LINES 0x1C47 width 5", {-0.1, 0.5}, {-1.06, 0.5}, Align::right},
    // The E's upright, named level with its middle bar.
    {7, "GL_LINES (the E)", {-1.0, 0.25}, {-1.06, 0.25}, Align::right},
    // The strip named under its last segment, the loop inside its own outline.
    {8, "GL_LINE_STRIP", {-0.5, 0.11}, {-0.42, 0.022}, Align::right},
    {9, "GL_LINE_LOOP", {-0.1, 0.35}, {-0.106, 0.376}, Align::right},
    // Points and triangles: each name beside its element, in the black around it.
    {10, "GL_POINTS", {0.1, 1.0}, {0.1, 1.055}, Align::centre},
    {11, "GL_TRIANGLES", {0.45, 0.9}, {0.5, 0.9}, Align::left},
    {12, "GL_TRIANGLE_STRIP", {0.42, 0.2}, {0.47, 0.2}, Align::left},
    {13, "GL_TRIANGLE_FAN", {0.62, 0.55}, {0.68, 0.63}, Align::left},
    // Quadrilaterals and the pentagon: each name below its element.
    {14, "GL_QUADS", {-0.8, -0.5}, {-1.0, -0.86}, Align::left},
    {15, "GL_QUAD_STRIP", {-0.2, -0.2}, {-0.3, -0.72}, Align::centre},
    {16, "GL_POLYGON", {0.5, -0.5}, {0.1, -0.76}, Align::left},
};

// The batches whose vertex order shows in the picture, each vertex with the side its number
// goes on, where the picture is black.
const std::vector<NumberedBatch> numberedBatches = {
    // The line strip and the line loop: only the loop joins its vertex 4 back to vertex 1.
    {8,
     {{{-0.6, 0.3}, Side::aboveLeft},
      {{-0.3, 0.2}, Side::right},
      {{-0.65, 0.2}, Side::left},
      {{-0.4, 0.05}, Side::right}}},
    {9,
     {{{-0.65, 0.45}, Side::left},
      {{-0.1, 0.4}, Side::right},
      {{-0.1, 0.1}, Side::right},
      {{-0.4, 0.4}, Side::belowLeft}}},
    // The triangle strip makes triangles 1-2-3, 2-3-4 and 3-4-5; the fan's vertex 1 is its hub.
    {12,
     {{{0.2, 0.5}, Side::above},
      {{0.2, 0.1}, Side::left},
      {{0.4, 0.3}, Side::above},
      {{0.5, 0.4}, Side::aboveLeft},
      {{0.4, 0.1}, Side::right}}},
    {13,
     {{{0.5, 0.5}, Side::left},
      {{0.5, 0.7}, Side::above},
      {{0.6, 0.6}, Side::aboveRight},
      {{0.7, 0.5}, Side::right},
      {{0.6, 0.4}, Side::below}}},
    // The quadrilateral goes round its outline; the quad strip zigzags from pair to pair, so its
    // second quad is 3-4-6-5.
    {14,
     {{{-1.0, -0.2}, Side::aboveLeft},
      {{-0.6, -0.2}, Side::aboveRight},
      {{-0.5, -0.5}, Side::belowRight},
      {{-0.8, -0.75}, Side::below}}},
    {15,
     {{{-0.1, -0.1}, Side::aboveRight},
      {{-0.3, -0.1}, Side::aboveLeft},
      {{-0.124, -0.4}, Side::right},
      {{-0.27, -0.3}, Side::left},
      {{-0.35, -0.6}, Side::below},
      {{-0.4, -0.5}, Side::aboveLeft}}},
    // The pentagon goes round its outline too.
    {16,
     {{{0.1, -0.25}, Side::aboveLeft},
      {{0.7, -0.3}, Side::aboveRight},
      {{1.0, -0.5}, Side::right},
      {{0.6, -0.8}, Side::below},
      {{0.3, -0.6}, Side::belowLeft}}},
};

// The screenshot pixel that a scene point lands in, at zero view offset.
Pixel screenshotPixel(ScenePoint point)
{
    const scene_mapping::WindowPoint window = scene_mapping::sceneToWindow(point.x, point.y);
    return {static_cast<int>(std::floor(window.x)),
            scene_mapping::imageRow(static_cast<int>(std::floor(window.y)))};
}

// The centre, in the labelled picture, of the enlarged screenshot pixel that a scene point
// lands in. Points outside the scene's view land in the margins, on the same grid.
PicturePoint inPicture(ScenePoint point)
{
    const Pixel pixel = screenshotPixel(point);
    return {leftMargin + scale * (pixel.column + 0.5), topMargin + scale * (pixel.row + 0.5)};
}

// One label as drawn: its text and style, the baseline's left end, and the box that holds
// every glyph.
struct Label {
    int batch;
    int vertexNumber; // 0 for a mode label
    std::string text;
    Style style;
    Pixel anchor;
    PicturePoint baseline;
    double left, top, right, bottom;
};

Label placeLabel(int batch, int vertexNumber, std::string text, Style style, ScenePoint anchor,
                 PicturePoint reference, Align align)
{
    const double advance = std::round(advancePerEm * style.fontSize);
    const double width = static_cast<double>(text.size()) * advance;
    double left = reference.x;
    if (align == Align::centre) {
        left -= width / 2.0;
    } else if (align == Align::right) {
        left -= width;
    }
    const double baselineY = reference.y + capHeightPerEm * style.fontSize / 2.0;
    return {batch,
            vertexNumber,
            std::move(text),
            style,
            screenshotPixel(anchor),
            {left, baselineY},
            left,
            baselineY - std::ceil(ascentPerEm * style.fontSize),
            left + width,
            baselineY + std::ceil(descentPerEm * style.fontSize)};
}

// The direction of a side, in picture pixels (y grows downwards); diagonals as long as the rest.
PicturePoint towards(Side side)
{
    constexpr double d = 0.7071;
    switch (side) {
    case Side::left: return {-1.0, 0.0};
    case Side::right: return {1.0, 0.0};
    case Side::above: return {0.0, -1.0};
    case Side::below: return {0.0, 1.0};
    case Side::aboveLeft: return {-d, -d};
    case Side::aboveRight: return {d, -d};
    case Side::belowLeft: return {-d, d};
    case Side::belowRight: return {d, d};
    }
    return {0.0, 0.0};
}

std::vector<Label> allLabels()
{
    std::vector<Label> labels;
    labels.reserve(modeLabels.size());
    for (const ModeLabel& mode : modeLabels) {
        labels.push_back(placeLabel(mode.batch, 0, mode.text, modeStyle, mode.anchor,
                                    inPicture(mode.textAt), mode.align));
    }
    for (const NumberedBatch& numbered : numberedBatches) {
        int number = 1;
        for (const NumberedVertex& vertex : numbered.vertices) {
            const PicturePoint at = inPicture(vertex.vertex);
            const PicturePoint direction = towards(vertex.side);
            const PicturePoint centre = {at.x + numberDistance * direction.x,
                                         at.y + numberDistance * direction.y};
            labels.push_back(placeLabel(numbered.batch, number, std::to_string(number), numberStyle,
                                        vertex.vertex, centre, Align::centre));
            ++number;
        }
    }
    return labels;
}

void printDrawScript(const std::vector<Label>& labels)
{
    for (const Label& label : labels) {
        std::printf("fill '%s' font-size %.0f text %.1f,%.1f '%s'\n", label.style.colour,
                    label.style.fontSize, label.baseline.x, label.baseline.y, label.text.c_str());
    }
}

// WIDTH HEIGHT LEFT TOP SCALE: the picture's size, and where the top-left corner of the
// screenshot goes once it is enlarged scale times.
void printCanvas()
{
    std::printf("%d %d %d %d %d\n", pictureWidth, pictureHeight, leftMargin, topMargin, scale);
}

// BATCH VERTEX COLUMN ROW LEFT TOP RIGHT BOTTOM TEXT: the batch a label names, its vertex
// number (0 for a mode label), the screenshot pixel it points at, and the box of its glyphs in
// the picture, rounded outwards to whole pixels.
void printList(const std::vector<Label>& labels)
{
    for (const Label& label : labels) {
        std::printf("%d %d %d %d %.0f %.0f %.0f %.0f %s\n", label.batch, label.vertexNumber,
                    label.anchor.column, label.anchor.row, std::floor(label.left),
                    std::floor(label.top), std::ceil(label.right), std::ceil(label.bottom),
                    label.text.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Label> labels = allLabels();
    if (argc == 1) {
        printDrawScript(labels);
    } else if (argc == 2 && std::strcmp(argv[1], "--canvas") == 0) {
        printCanvas();
    } else if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        printList(labels);
    } else {
        std::fprintf(stderr, "usage: %s [--canvas | --list]\n", argv[0]);
        return 2;
    }
    return 0;
}
