// How a frame differs from the picture it should show, element by element: which pixels are
// wrong and in what way, how many each element has and where they lie, in image coordinates
// (column from the left, row from the top, as every image viewer counts), whose pixels one cause
// accounts for, and a picture of the difference with each wrong pixel marked by its kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "pixel_probe.h"

namespace harness {

// What is wrong with one pixel.
enum class PixelFault : std::uint8_t {
    none,
    litWhereDark, // drawn where nothing should be
    darkWhereLit, // left dark where the picture draws
    wrongColour,  // neither white nor black: the picture has no other colour
};

// The wrong pixels that one element accounts for, and the box round them.
struct ElementDifference {
    std::string element; // as the probes name it, e.g. "background" for pixels near no element
    int litWhereDark = 0;
    int darkWhereLit = 0;
    int wrongColour = 0;
    int left = 0; // the box, in image coordinates: columns from the left, rows from the top
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Where one cause accounts for other elements' wrong pixels too: what the cause is, in a
    // few words, and each element whose pixels are counted here, with how many.
    struct Counted {
        std::string element;
        int pixels = 0;
        bool drawnAfter = false; // drawn after the cause, with the state it leaves
    };
    std::string cause;
    std::vector<Counted> counted;

    int pixels() const { return litWhereDark + darkWhereLit + wrongColour; }
};

struct PictureDifference {
    Image expected;                 // the frame seen, with every probe's colour in place
    std::vector<PixelFault> faults; // one per pixel, in Image::pixels order (top row first)
    std::vector<ElementDifference>
        elements; // those with a wrong pixel, top to bottom on the picture

    bool empty() const { return elements.empty(); }
};

// Compares the frame seen with the probes that the picture gives for it (for a picture that
// allows more than one outcome, the probes of the outcome nearest to the frame, so that a choice
// the rules leave open is never counted). A missing pixel counts for the element its probe names;
// a pixel lit where the background should be counts for the element drawn nearest to it, within a
// few pixels (a line drawn with another pattern, a vertex moved), and beyond that for what its
// probe names ("background").
PictureDifference comparePicture(const Image& seen, const std::vector<Probe>& probes);

// What accounts for the wrong pixels of more than its own element: a call that changes an element
// (a colour, a vertex, a batch left open) and what it reaches.
struct PixelCause {
    std::string element;                 // the element whose calls changed, as probes name it
    std::string cause;                   // the call that changed, for the report
    std::vector<std::string> drawnAfter; // elements that take the state it leaves: a colour
    std::vector<std::string> crossed;    // elements whose batches it swallows
    bool drawsElsewhere = false;         // whether its drawing reaches beyond its own place
};

// The background's probe name, for pixels lit where nothing is drawn, far from every element.
constexpr const char* backgroundElement = "background";

// Counts the wrong pixels of each element drawn after a cause, or swallowed by it, for the
// cause's element; and, where only one cause draws beyond its own place, the pixels lit where
// dark was expected anywhere (other elements' and the background's), which only its drawing
// can have lit. The elements counted for a cause are named in its line.
void assignCauses(PictureDifference& difference, const std::vector<PixelCause>& causes);

// One line per element that differs: its name, its wrong pixels by kind and their box, e.g.
// "dotted line, width 1: 68 pixels (34 lit where dark was expected, 34 dark where lit was
// expected) in x 27..299, y 27..27". Each line starts with the indent given.
std::string describeElements(const PictureDifference& difference, const std::string& indent = "");

// The colours that the difference picture marks pixels with, and what it shows where nothing is
// wrong: what was drawn, dimmed.
constexpr std::uint32_t markLitWhereDark = 0xFF3030; // red
constexpr std::uint32_t markDarkWhereLit = 0x30A0FF; // blue
constexpr std::uint32_t markWrongColour = 0xFFD000;  // yellow
constexpr std::uint32_t markRightlyDrawn = 0x505050; // dark grey
constexpr std::uint32_t panelSeparator = 0x303030;   // between the three panels

// What the marks mean, in one line, for the message that gives the picture's path.
std::string differenceLegend();

// One picture at 1:1 of three panels side by side: the expected frame, the frame seen, and the
// difference (what was drawn in dark grey, the wrong pixels marked by kind).
Image differencePicture(const Image& seen, const PictureDifference& difference);

} // namespace harness
