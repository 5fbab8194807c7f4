// Places and prints the labels of docs/gallery.png: every element of the gallery's description
// (harness/gallery/gallery_description.h) named by its mode, and the vertices of the elements whose
// order matters numbered in the order they are submitted, each placed by a rule (allLabels()
// below, with the hints of labelHints()) off the drawing and off the other labels, beside what
// it names, its text measured with FreeType in the font that ImageMagick draws it with. A label
// that the rule cannot place ends the program with status 1 and what is in the way.
//   gallery_labels            an ImageMagick draw script (convert -draw), in the picture's pixels,
//                             naming the font
//   gallery_labels --canvas   the picture's size and where the enlarged screenshot goes in it
//   gallery_labels --list     one line per label, its fields separated by tabs: the element it
//                             names, where it points, its box, its text
// tools/label-gallery puts the screenshot and the labels together. Positions in the picture and
// in the screenshot are image coordinates: pixels from the upper-left corner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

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

// Modes are named in amber, vertex numbers in sky blue: neither is white, so the picture's own
// pixels stay told apart from the labels.
struct Style {
    const char* colour;
    double fontSize; // pixels per em
};
constexpr Style modeStyle = {"#FFC040", 18.0};
constexpr Style numberStyle = {"#50C8FF", 16.0};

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

// A point of the labelled picture of the tour, docs/gallery.png, in scene units (outside the
// view's -1.1 to 1.1 for the margins).
struct LabelPoint {
    double x;
    double y;
};

// Where a label's text goes relative to its reference point: the point is the text's left
// end, its middle or its right end, and always the middle of its capitals' height.
enum class Align { left, centre, right };

// On which side of what it names a label goes.
enum class Side { right, left, below, above, belowRight, belowLeft, aboveRight, aboveLeft };

// The labelled picture names every element by its mode (with the pattern and width of a
// stippled line) and numbers the vertices of every element whose picture shows their order;
// allLabels() below places all of it by a rule, off the drawing and off each other, each beside
// what it names. An element needs no entry in labelHints(). An entry adds to the rule: a note
// after the mode's name, the side that the rule tries first for the mode's name, or, where the
// rule's choice will not do, a place chosen by hand.
struct LabelHint {
    std::string element;                     // the element's name
    std::string note;                        // after the mode's name, e.g. "(the E)"; may be empty
    std::optional<Side> side = std::nullopt; // the side of the element that the rule tries first
    // A place chosen by hand for the mode's name, instead of the rule's: the reference point
    // and how the text stands on it.
    std::optional<LabelPoint> textAt = std::nullopt;
    Align align = Align::left;
};

// What the labelled picture adds to an element's mode: the notes that tell the three separate
// segments apart, and the side that keeps each stippled line's name in the left margin, level
// with its line.
std::vector<LabelHint> buildLabelHints()
{
    std::vector<LabelHint> hints = {
        {"horizontal axis", "(horizontal axis)", Side::below},
        {"vertical axis", "(vertical axis)", Side::right},
        {"letter E", "(the E)", Side::left},
    };
    for (const char* line :
         {"dotted line, width 1", "dashed line, width 1", "dash-dot-dash line, width 1",
          "dotted line, width 5", "dashed line, width 5", "dash-dot-dash line, width 5"}) {
        hints.push_back({line, "", Side::left});
    }
    return hints;
}

// The hints, one entry at most per element.
const std::vector<LabelHint>& labelHints()
{
    static const std::vector<LabelHint> hints = buildLabelHints();
    return hints;
}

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

// Where a scene point is in the labelled picture, not rounded to a pixel.
PicturePoint exactlyInPicture(const gallery::Vertex& vertex)
{
    const scene_mapping::WindowPoint window = scene_mapping::sceneToWindow(vertex.x, vertex.y);
    return {leftMargin + scale * window.x, topMargin + scale * (screenshotSize - window.y)};
}

// The scene point at a position of the labelled picture: the inverse of exactlyInPicture.
LabelPoint inScene(PicturePoint point)
{
    constexpr double extent = 2.0 * scene_mapping::viewHalfExtent;
    return {(point.x - leftMargin) / scale / screenshotSize * extent -
                scene_mapping::viewHalfExtent,
            (screenshotSize - (point.y - topMargin) / scale) / screenshotSize * extent -
                scene_mapping::viewHalfExtent};
}

// A box in the labelled picture: x from left to right, y from top to bottom.
struct Box {
    double left, top, right, bottom;
};

// One label as drawn: its text and style, the baseline's left end, the box that holds every
// glyph, and the element it names with the screenshot pixel it points at.
struct Label {
    std::string element;
    int vertexNumber; // 0 for a mode label
    std::string text;
    Style style;
    Pixel anchor;
    PicturePoint baseline;
    Box box;
};

// The font of the labels, DejaVu Sans Mono Bold from Debian's fonts-dejavu-core: the draw script
// names this file, so ImageMagick draws with the font that is measured here.
constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// A font that cannot be read, or a glyph that it cannot render.
struct FontFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The labels' font, measured with FreeType, the library that ImageMagick draws text with, and
// loaded as ImageMagick loads it: sized at 72 dots per inch, so that a point is a pixel, and
// each glyph hinted lightly to the pixel grid and rendered anti-aliased.
class LabelFont {
public:
    LabelFont()
    {
        if (FT_Init_FreeType(&library_) != 0) {
            throw FontFailure("FreeType does not start");
        }
        if (FT_New_Face(library_, fontFile, 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw FontFailure(std::string("no font at ") + fontFile +
                              " (Debian package fonts-dejavu-core; script/bootstrap docs "
                              "installs it)");
        }
    }
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;
    ~LabelFont()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    // Where a text's pixels may lie, from the left end of its baseline, y down: the pen's
    // advance along the baseline, the font's line from its ascender to its descender, and every
    // pixel of every glyph as FreeType renders it.
    Box extent(const std::string& text, double pixelsPerEm)
    {
        setSize(pixelsPerEm);
        const FT_Size_Metrics& line = face_->size->metrics;
        Box box = {0.0, -fromFixed(line.ascender), 0.0, -fromFixed(line.descender)};
        double pen = 0.0;
        for (const char character : text) {
            const FT_GlyphSlot glyph = render(character);
            if (glyph->bitmap.width > 0 && glyph->bitmap.rows > 0) {
                const double left = pen + glyph->bitmap_left;
                const double top = -glyph->bitmap_top;
                box.left = std::min(box.left, left);
                box.top = std::min(box.top, top);
                box.right = std::max(box.right, left + glyph->bitmap.width);
                box.bottom = std::max(box.bottom, top + glyph->bitmap.rows);
            }
            // DejaVu Sans Mono, monospaced, has no kerning: the pen moves by the advances alone.
            pen += fromFixed(glyph->advance.x);
        }
        box.right = std::max(box.right, pen);
        return box;
    }

    // How tall a capital stands on the baseline: the H's height.
    double capHeight(double pixelsPerEm)
    {
        setSize(pixelsPerEm);
        return fromFixed(render('H')->metrics.horiBearingY);
    }

private:
    // FreeType's sizes and positions are in 64ths of a pixel.
    static double fromFixed(FT_Pos value) { return static_cast<double>(value) / 64.0; }

    void setSize(double pixelsPerEm)
    {
        constexpr FT_UInt dotsPerInch = 72;
        const auto size = static_cast<FT_F26Dot6>(std::lround(pixelsPerEm * 64.0));
        if (FT_Set_Char_Size(face_, 0, size, dotsPerInch, dotsPerInch) != 0) {
            throw FontFailure(std::string(fontFile) + " has no size of " +
                              std::to_string(pixelsPerEm) + " pixels per em");
        }
    }

    FT_GlyphSlot render(char character)
    {
        if (FT_Load_Char(face_, static_cast<unsigned char>(character),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            throw FontFailure(std::string(fontFile) + " does not render '" + character + "'");
        }
        return face_->glyph;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

LabelFont& labelFont()
{
    static LabelFont font;
    return font;
}

// A label whose box has its top-left corner at (left, top).
Label labelAt(const std::string& element, int vertexNumber, std::string text, Style style,
              PicturePoint topLeft)
{
    const Box extent = labelFont().extent(text, style.fontSize);
    const PicturePoint baseline = {topLeft.x - extent.left, topLeft.y - extent.top};
    return {element,
            vertexNumber,
            std::move(text),
            style,
            {0, 0},
            baseline,
            {topLeft.x, topLeft.y, baseline.x + extent.right, baseline.y + extent.bottom}};
}

// A label placed by hand: its text stands on the reference point as align says, the point in
// the middle of its capitals' height.
Label labelOn(const std::string& element, std::string text, Style style, PicturePoint reference,
              Align align)
{
    const Box extent = labelFont().extent(text, style.fontSize);
    double left = reference.x;
    if (align == Align::centre) {
        left -= (extent.right - extent.left) / 2.0;
    } else if (align == Align::right) {
        left -= extent.right - extent.left;
    }
    const double baselineY = reference.y + labelFont().capHeight(style.fontSize) / 2.0;
    return labelAt(element, 0, std::move(text), style, {left, baselineY + extent.top});
}

double distance(PicturePoint a, PicturePoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double distanceToBox(PicturePoint p, const Box& box)
{
    const double dx = std::max({box.left - p.x, 0.0, p.x - box.right});
    const double dy = std::max({box.top - p.y, 0.0, p.y - box.bottom});
    return std::hypot(dx, dy);
}

double distanceToSegment(PicturePoint p, PicturePoint a, PicturePoint b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t =
        length == 0.0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

bool inside(PicturePoint p, const Box& box)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// Whether segments ab and cd cross or touch.
bool crosses(PicturePoint a, PicturePoint b, PicturePoint c, PicturePoint d)
{
    const auto side = [](PicturePoint p, PicturePoint q, PicturePoint r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(c, d, a);
    const double d2 = side(c, d, b);
    const double d3 = side(a, b, c);
    const double d4 = side(a, b, d);
    return ((d1 >= 0) != (d2 >= 0) || d1 == 0 || d2 == 0) &&
           ((d3 >= 0) != (d4 >= 0) || d3 == 0 || d4 == 0);
}

std::vector<PicturePoint> corners(const Box& box)
{
    return {
        {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
}

double segmentToBox(PicturePoint a, PicturePoint b, const Box& box)
{
    if (inside(a, box) || inside(b, box)) {
        return 0.0;
    }
    const std::vector<PicturePoint> c = corners(box);
    double nearest = std::min(distanceToBox(a, box), distanceToBox(b, box));
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (crosses(a, b, c[i], c[(i + 1) % c.size()])) {
            return 0.0;
        }
        nearest = std::min(nearest, distanceToSegment(c[i], a, b));
    }
    return nearest;
}

// Whether p lies inside the convex polygon.
bool insidePolygon(PicturePoint p, const std::vector<PicturePoint>& polygon)
{
    bool positive = false;
    bool negative = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PicturePoint a = polygon[i];
        const PicturePoint b = polygon[(i + 1) % polygon.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        positive = positive || cross > 0;
        negative = negative || cross < 0;
    }
    return !(positive && negative);
}

// One piece of what an element draws, in the picture: a point, a line segment or a filled
// convex polygon, and how far its pixels may reach beyond its geometry.
struct Piece {
    std::vector<PicturePoint> corners;
    double reach;
    std::uint16_t stipple = gallery::solid; // a line's pattern
};

// The pieces of an element as its mode makes them. A line's pixels lie within half its width and
// one pixel of rasterising latitude of the line; a point's and a filled shape's within a pixel.
std::vector<Piece> piecesOf(const gallery::Element& element)
{
    std::vector<Piece> result;
    for (const std::vector<std::size_t>& indices : gallery::pieces(element)) {
        Piece piece;
        for (const std::size_t i : indices) {
            piece.corners.push_back(exactlyInPicture(element.vertices[i]));
        }
        piece.reach = indices.size() == 2 ? scale * (element.lineWidth / 2.0 + 1.0) : scale * 1.5;
        piece.stipple = element.stipple;
        result.push_back(piece);
    }
    return result;
}

// How far a box is from a piece's geometry; 0 when they meet.
double pieceToBox(const Piece& piece, const Box& box)
{
    const std::vector<PicturePoint>& c = piece.corners;
    if (c.size() == 1) {
        return distanceToBox(c[0], box);
    }
    if (c.size() >= 3) {
        for (const PicturePoint corner : corners(box)) {
            if (insidePolygon(corner, c)) {
                return 0.0;
            }
        }
    }
    double nearest = std::numeric_limits<double>::infinity();
    const std::size_t edges = c.size() == 2 ? 1 : c.size();
    for (std::size_t i = 0; i < edges; ++i) {
        nearest = std::min(nearest, segmentToBox(c[i], c[(i + 1) % c.size()], box));
    }
    return nearest;
}

// Everything that a label must keep off, by name: the elements as the description draws them.
struct Drawing {
    std::vector<std::string> names;
    std::vector<std::vector<Piece>> pieces; // one list per element
};

Drawing theDrawing()
{
    Drawing drawing;
    for (const gallery::Element& element : gallery::scene()) {
        drawing.names.push_back(element.name);
        drawing.pieces.push_back(piecesOf(element));
    }
    return drawing;
}

// How far a box stays clear of an element's pixels; negative where it covers them.
double clearance(const std::vector<Piece>& pieces, const Box& box)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const Piece& piece : pieces) {
        nearest = std::min(nearest, pieceToBox(piece, box) - piece.reach);
    }
    return nearest;
}

// The room a label keeps around itself: from the drawing, and from the other labels.
constexpr double drawingRoom = 2.0;
constexpr double labelRoom = 2.0;
// How much nearer a label stands to its own element than to any other: every other element's
// pixels are at least this many times as far from its box, by their reach, so that the eye
// cannot pair it with the wrong one. The reach is the geometry's: at a sharp corner, where few
// pixels are lit, the pixels themselves are farther, so the factor is a generous one.
constexpr double nearerByFactor = 4.0;

bool overlaps(const Box& a, const Box& b, double room)
{
    return a.right + room > b.left && b.right + room > a.left && a.bottom + room > b.top &&
           b.bottom + room > a.top;
}

// Why a box will not do: what it covers or comes too close to, or the picture's edge; empty when
// it is free. A label must also stand clearly nearer to its own element than to any other
// (nearerByFactor), so that it cannot be read as another's.
std::vector<std::string> inTheWay(const Box& box, std::size_t own, const Drawing& drawing,
                                  const std::vector<Label>& placed)
{
    std::vector<std::string> found;
    if (box.left < 0 || box.top < 0 || box.right > pictureWidth || box.bottom > pictureHeight) {
        found.emplace_back("the edge of the picture");
    }
    const double ownClearance = clearance(drawing.pieces[own], box);
    for (std::size_t e = 0; e < drawing.pieces.size(); ++e) {
        const double clear = clearance(drawing.pieces[e], box);
        if (clear < drawingRoom || (e != own && clear < nearerByFactor * ownClearance)) {
            found.push_back("the " + drawing.names[e]);
        }
    }
    for (const Label& label : placed) {
        if (overlaps(box, label.box, labelRoom)) {
            found.push_back("the label \"" + label.text + "\" of the " + label.element);
        }
    }
    return found;
}

// A box of the given size on the given side of a point, its nearest edge or corner at distance
// gap from it.
Box boxBeside(PicturePoint p, Side side, double gap, double width, double height)
{
    constexpr double diagonal = 0.7071;
    double left = p.x - width / 2.0;
    double top = p.y - height / 2.0;
    switch (side) {
    case Side::right: left = p.x + gap; break;
    case Side::left: left = p.x - gap - width; break;
    case Side::below: top = p.y + gap; break;
    case Side::above: top = p.y - gap - height; break;
    case Side::belowRight:
        left = p.x + gap * diagonal;
        top = p.y + gap * diagonal;
        break;
    case Side::belowLeft:
        left = p.x - gap * diagonal - width;
        top = p.y + gap * diagonal;
        break;
    case Side::aboveRight:
        left = p.x + gap * diagonal;
        top = p.y - gap * diagonal - height;
        break;
    case Side::aboveLeft:
        left = p.x - gap * diagonal - width;
        top = p.y - gap * diagonal - height;
        break;
    }
    // Whole pixels, so that the text is drawn the same wherever it goes.
    left = std::round(left);
    top = std::round(top);
    return {left, top, left + width, top + height};
}

constexpr Side everySide[] = {Side::right,      Side::left,      Side::below,      Side::above,
                              Side::belowRight, Side::belowLeft, Side::aboveRight, Side::aboveLeft};

// The gaps tried between a label and the point it stands beside, nearest first, in picture
// pixels; a vertex number's centre stands within numberReach of its vertex.
constexpr double modeGaps[] = {4, 8, 12, 16, 24, 32, 44, 60};
constexpr double numberGaps[] = {4, 6, 8, 10, 12, 14};
constexpr double numberReach = 22.0;

// The lit fragment of a stippled line nearest to a point on it. The pattern's bit k (k counted
// modulo 16) lights the k-th fragment from the line's first vertex, one fragment a screenshot
// pixel along the line's longer extent.
PicturePoint litFragmentNear(PicturePoint site, const Piece& piece)
{
    const PicturePoint a = piece.corners[0];
    const PicturePoint b = piece.corners[1];
    const double fragments = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) / scale;
    const double at = std::max(std::fabs(site.x - a.x), std::fabs(site.y - a.y)) / scale;
    std::optional<int> nearest;
    for (int k = 0; k < static_cast<int>(fragments); ++k) {
        const bool lit = ((piece.stipple >> (k % 16)) & 1U) != 0;
        if (lit && (!nearest || std::fabs(k - at) < std::fabs(*nearest - at))) {
            nearest = k;
        }
    }
    const double t = nearest ? (*nearest + 0.5) / fragments : 0.0;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Points along an element where its mode's name may stand beside it: its vertices and points
// along each piece's edges, each with the spot it points at: a little inside a filled piece, on a
// lit fragment of a stippled line.
std::vector<std::pair<PicturePoint, PicturePoint>> sitesOf(const std::vector<Piece>& pieces)
{
    constexpr int steps = 8;
    std::vector<std::pair<PicturePoint, PicturePoint>> sites;
    for (const Piece& piece : pieces) {
        const std::vector<PicturePoint>& c = piece.corners;
        const auto count = static_cast<double>(c.size());
        PicturePoint centre = {0.0, 0.0};
        for (const PicturePoint corner : c) {
            centre = {centre.x + corner.x / count, centre.y + corner.y / count};
        }
        const std::size_t edges = c.size() <= 2 ? c.size() - 1 : c.size();
        for (std::size_t i = 0; i < std::max<std::size_t>(edges, 1); ++i) {
            const PicturePoint a = c[i];
            const PicturePoint b = c[(i + 1) % c.size()];
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const PicturePoint site = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                PicturePoint spot = site;
                if (c.size() == 2 && piece.stipple != gallery::solid) {
                    spot = litFragmentNear(site, piece);
                }
                const double toCentre = distance(site, centre);
                if (c.size() >= 3 && toCentre > 0.0) {
                    const double inward = std::min(1.5 * scale, toCentre);
                    spot = {site.x + inward * (centre.x - site.x) / toCentre,
                            site.y + inward * (centre.y - site.y) / toCentre};
                }
                sites.emplace_back(site, spot);
            }
        }
    }
    return sites;
}

// What names an element: its mode, and for a stippled line the pattern and the width.
std::string modeText(const gallery::Element& element, const std::string& note)
{
    std::string text = gallery::glName(element.mode);
    if (element.stipple != gallery::solid) {
        char state[32];
        std::snprintf(state, sizeof state, " 0x%04X width %d", element.stipple, element.lineWidth);
        text += state;
    }
    return note.empty() ? text : text + " " + note;
}

// A label that the rule cannot place, with what is in the way of the nearest place tried.
struct Unplaceable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

const LabelHint* hintFor(const std::string& element)
{
    for (const LabelHint& hint : labelHints()) {
        if (hint.element == element) {
            return &hint;
        }
    }
    return nullptr;
}

// The numbers of an element's vertices, each on the side of its vertex away from the rest of the
// element first, at the smallest gap that is free, within numberReach of it and nearer to it than
// to the element's other vertices. Throws Unplaceable, with what is in the way, for a number that
// finds no room.
std::vector<Label> placeNumbers(std::size_t e, const Drawing& drawing,
                                const std::vector<Label>& placed)
{
    const gallery::Element& element = gallery::scene()[e];
    std::vector<Label> numbers;
    if (!gallery::orderShows(element.mode)) {
        return numbers;
    }
    const auto count = static_cast<double>(element.vertices.size());
    PicturePoint centre = {0.0, 0.0};
    for (const gallery::Vertex& vertex : element.vertices) {
        const PicturePoint p = exactlyInPicture(vertex);
        centre = {centre.x + p.x / count, centre.y + p.y / count};
    }
    std::vector<Label> others = placed;
    for (std::size_t v = 0; v < element.vertices.size(); ++v) {
        const PicturePoint at = exactlyInPicture(element.vertices[v]);
        const std::string text = std::to_string(v + 1);
        const Box extent = labelFont().extent(text, numberStyle.fontSize);
        const double width = extent.right - extent.left;
        const double height = extent.bottom - extent.top;
        // The sides in order of how straight they point away from the element's centre.
        std::vector<Side> sides(std::begin(everySide), std::end(everySide));
        const auto awayness = [&](Side side) {
            const Box box = boxBeside(at, side, 10.0, width, height);
            return distance({(box.left + box.right) / 2, (box.top + box.bottom) / 2}, centre);
        };
        std::stable_sort(sides.begin(), sides.end(),
                         [&](Side a, Side b) { return awayness(a) > awayness(b); });
        std::optional<Label> found;
        std::vector<std::string> blocking;
        for (const double gap : numberGaps) {
            for (const Side side : sides) {
                const Box box = boxBeside(at, side, gap, width, height);
                const PicturePoint middle = {(box.left + box.right) / 2,
                                             (box.top + box.bottom) / 2};
                if (distance(middle, at) > numberReach) {
                    continue;
                }
                // A number reads as its own vertex's: no other vertex of the element nearer.
                bool nearestVertex = true;
                for (const gallery::Vertex& other : element.vertices) {
                    nearestVertex = nearestVertex && distance(middle, exactlyInPicture(other)) >=
                                                         distance(middle, at) - 0.5;
                }
                const std::vector<std::string> inWay = inTheWay(box, e, drawing, others);
                if (inWay.empty() && nearestVertex) {
                    found = labelAt(element.name, static_cast<int>(v + 1), text, numberStyle,
                                    {box.left, box.top});
                    break;
                }
                if (blocking.empty()) {
                    blocking = inWay;
                }
            }
            if (found) {
                break;
            }
        }
        if (!found) {
            throw Unplaceable("the " + element.name + "'s vertex " + text +
                              " has no free place for its number within " +
                              std::to_string(static_cast<int>(numberReach)) +
                              " pixels of it: in the way are " + listed(blocking) +
                              "; move the element where its vertices have room around them");
        }
        found->anchor = screenshotPixel({element.vertices[v].x, element.vertices[v].y});
        others.push_back(*found);
        numbers.push_back(*found);
    }
    return numbers;
}

// An element's mode, at the free place nearest to the element: on the hint's side if one is
// given and free, else on the first free side of right, left, below, above and the diagonals;
// or where the hint places it by hand. nullopt, with what is in the way of the first place
// tried, when no place is free.
std::optional<Label> placeMode(std::size_t e, const Drawing& drawing,
                               const std::vector<Label>& placed, std::vector<std::string>& blocking)
{
    const gallery::Element& element = gallery::scene()[e];
    const LabelHint* hint = hintFor(element.name);
    const std::string text = modeText(element, hint != nullptr ? hint->note : "");
    const std::vector<std::pair<PicturePoint, PicturePoint>> sites = sitesOf(drawing.pieces[e]);
    if (hint != nullptr && hint->textAt) {
        Label label = labelOn(element.name, text, modeStyle, inPicture(*hint->textAt), hint->align);
        // It points at the spot of the element nearest to it.
        const PicturePoint middle = {(label.box.left + label.box.right) / 2,
                                     (label.box.top + label.box.bottom) / 2};
        const auto nearest =
            std::min_element(sites.begin(), sites.end(), [&](const auto& a, const auto& b) {
                return distance(a.first, middle) < distance(b.first, middle);
            });
        label.anchor = screenshotPixel(inScene(nearest->second));
        return label;
    }
    const Box extent = labelFont().extent(text, modeStyle.fontSize);
    const double width = extent.right - extent.left;
    const double height = extent.bottom - extent.top;
    std::vector<Side> sides(std::begin(everySide), std::end(everySide));
    if (hint != nullptr && hint->side) {
        sides.erase(std::find(sides.begin(), sides.end(), *hint->side));
        sides.insert(sides.begin(), *hint->side);
    }
    for (const Side side : sides) {
        for (const double gap : modeGaps) {
            for (const auto& [site, spot] : sites) {
                const Box box = boxBeside(site, side, gap, width, height);
                const std::vector<std::string> inWay = inTheWay(box, e, drawing, placed);
                if (inWay.empty()) {
                    Label label = labelAt(element.name, 0, text, modeStyle, {box.left, box.top});
                    label.anchor = screenshotPixel(inScene(spot));
                    return label;
                }
                if (blocking.empty()) {
                    blocking = inWay;
                }
            }
        }
    }
    return std::nullopt;
}

// The rule: every vertex number first, since each must stand within a few pixels of its vertex;
// then each element's mode. Where an element's mode finds no room, its own numbers give way: the
// mode is placed before them, and they are placed again around it. Every label keeps off the
// drawing and the other labels, inside the picture, nearer to what it names than to anything
// else.
std::vector<Label> allLabels()
{
    const Drawing drawing = theDrawing();
    const std::size_t elements = gallery::scene().size();
    for (const LabelHint& hint : labelHints()) {
        gallery::element(hint.element); // throws for a hint about no element
    }
    std::vector<Label> labels;
    for (std::size_t e = 0; e < elements; ++e) {
        const std::vector<Label> numbers = placeNumbers(e, drawing, labels);
        labels.insert(labels.end(), numbers.begin(), numbers.end());
    }
    for (std::size_t e = 0; e < elements; ++e) {
        std::vector<std::string> blocking;
        if (const std::optional<Label> mode = placeMode(e, drawing, labels, blocking)) {
            labels.push_back(*mode);
            continue;
        }
        const std::string& name = gallery::scene()[e].name;
        std::vector<Label> others;
        std::copy_if(labels.begin(), labels.end(), std::back_inserter(others),
                     [&](const Label& label) { return label.element != name; });
        std::vector<std::string> stillBlocking;
        const std::optional<Label> mode = placeMode(e, drawing, others, stillBlocking);
        if (!mode) {
            throw Unplaceable("the " + name + "'s label \"" + modeText(gallery::scene()[e], "") +
                              "\" has no free place near it: in the way are " + listed(blocking) +
                              "; move the element, or give it a side to try first or a place by "
                              "hand in labelHints() in tools/gallery_labels.cpp");
        }
        others.push_back(*mode);
        const std::vector<Label> numbers = placeNumbers(e, drawing, others);
        others.insert(others.end(), numbers.begin(), numbers.end());
        labels = others;
    }
    return labels;
}

void printDrawScript(const std::vector<Label>& labels)
{
    std::printf("font '%s'\n", fontFile);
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
                    std::floor(label.box.left), std::floor(label.box.top),
                    std::ceil(label.box.right), std::ceil(label.box.bottom), label.text.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Label> labels;
    try {
        labels = allLabels();
    } catch (const Unplaceable& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    } catch (const FontFailure& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    } catch (const std::exception& error) {
        // A hint for an element that the description does not hold.
        std::fprintf(stderr, "%s: labelHints() in tools/gallery_labels.cpp: %s\n", argv[0],
                     error.what());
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
