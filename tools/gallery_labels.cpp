// Prints the labels of docs/gallery.png: every element of the gallery named by its mode, and the
// vertices of the elements whose order matters numbered in the order they are submitted, as the
// gallery's description (harness/gallery_description.h) places them.
//   gallery_labels            an ImageMagick draw script (convert -draw), in the picture's pixels
//   gallery_labels --canvas   the picture's size and where the enlarged screenshot goes in it
//   gallery_labels --list     one line per label, its fields separated by tabs: the element it
//                             names, where it points, its box, its text
// tools/label-gallery puts the screenshot and the labels together. Positions in the picture and
// in the screenshot are image coordinates: pixels from the upper-left corner.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "gallery_description.h"
#include "scene_mapping.h"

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

using expected::Align;
using expected::LabelPoint;
using expected::Side;

// The screenshot pixel that a scene point lands in, at zero view offset.
Pixel screenshotPixel(LabelPoint point)
{
    const scene_mapping::WindowPoint window = scene_mapping::sceneToWindow(point.x, point.y);
    return {static_cast<int>(std::floor(window.x)),
            scene_mapping::imageRow(static_cast<int>(std::floor(window.y)))};
}

// The centre, in the labelled picture, of the enlarged screenshot pixel that a scene point
// lands in. Points outside the scene's view land in the margins, on the same grid.
PicturePoint inPicture(LabelPoint point)
{
    const Pixel pixel = screenshotPixel(point);
    return {leftMargin + scale * (pixel.column + 0.5), topMargin + scale * (pixel.row + 0.5)};
}

// One label as drawn: its text and style, the baseline's left end, and the box that holds
// every glyph.
struct Label {
    std::string element;
    int vertexNumber; // 0 for a mode label
    std::string text;
    Style style;
    Pixel anchor;
    PicturePoint baseline;
    double left, top, right, bottom;
};

Label placeLabel(const std::string& element, int vertexNumber, std::string text, Style style,
                 LabelPoint anchor, PicturePoint reference, Align align)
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
    return {element,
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

// What names an element: its mode, and for a stippled line the pattern and the width.
std::string modeText(const expected::ElementLabel& label)
{
    const expected::Element& element = expected::element(label.element);
    std::string text = expected::glName(element.mode);
    if (element.stipple != expected::solid) {
        char state[32];
        std::snprintf(state, sizeof state, " 0x%04X width %d", element.stipple, element.lineWidth);
        text += state;
    }
    return label.note.empty() ? text : text + " " + label.note;
}

std::vector<Label> allLabels()
{
    std::vector<Label> labels;
    for (const expected::ElementLabel& label : expected::labels()) {
        labels.push_back(placeLabel(label.element, 0, modeText(label), modeStyle, label.anchor,
                                    inPicture(label.textAt), label.align));
    }
    for (const expected::ElementLabel& label : expected::labels()) {
        const std::vector<expected::Vertex>& vertices = expected::element(label.element).vertices;
        for (size_t i = 0; i < label.numberSides.size() && i < vertices.size(); ++i) {
            const LabelPoint vertex = {vertices[i].x, vertices[i].y};
            const PicturePoint at = inPicture(vertex);
            const PicturePoint direction = towards(label.numberSides[i]);
            const PicturePoint centre = {at.x + numberDistance * direction.x,
                                         at.y + numberDistance * direction.y};
            const int number = static_cast<int>(i) + 1;
            labels.push_back(placeLabel(label.element, number, std::to_string(number), numberStyle,
                                        vertex, centre, Align::centre));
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

// ELEMENT VERTEX COLUMN ROW LEFT TOP RIGHT BOTTOM TEXT, separated by tabs: the element a label
// names, its vertex number (0 for a mode label), the screenshot pixel it points at, and the box
// of its glyphs in the picture, rounded outwards to whole pixels.
void printList(const std::vector<Label>& labels)
{
    for (const Label& label : labels) {
        std::printf("%s\t%d\t%d\t%d\t%.0f\t%.0f\t%.0f\t%.0f\t%s\n", label.element.c_str(),
                    label.vertexNumber, label.anchor.column, label.anchor.row,
                    std::floor(label.left), std::floor(label.top), std::ceil(label.right),
                    std::ceil(label.bottom), label.text.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Label> labels;
    try {
        labels = allLabels();
    } catch (const std::exception& error) {
        // A label for an element that the description does not hold.
        std::fprintf(stderr, "%s: %s (harness/gallery_description.cpp)\n", argv[0], error.what());
        return 1;
    }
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
