// Pixel probes: the colour expected at given pixels of a frame, and what a frame that misses
// them, or differs from another, looks like in words: the element, the pixel, the colours and a
// small picture. Plain text, for whatever reports it (a test's failure, a tool's output).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace harness {

// One expectation: this pixel shows this colour, because of this element of the picture.
struct Probe {
    std::string element; // what puts the colour there, e.g. "line loop" or "background"
    int column = 0;
    int row = 0; // window row, 0 at the bottom, as in Image::at
    std::uint32_t expected = black;
};

// "white", "black" or the colour in hex.
std::string colourName(std::uint32_t colour);

// Whether every probe sees its colour: cheap enough to poll with.
bool matchesAll(const Image& frame, const std::vector<Probe>& probes);

// Empty when every probe sees its colour. Otherwise the misses counted, and the first few shown:
// element, pixel (in image coordinates, as every report gives pixels: x from the left, y from
// the top), expected and seen colour, and the neighbourhood as seen and as expected; label names
// the frame.
std::string describeMisses(const Image& frame, const std::vector<Probe>& probes,
                           const std::string& label);

// Empty when the two frames are the same pixel for pixel. Otherwise the number of differing
// pixels and the first one with both neighbourhoods (or the two sizes, when they differ).
std::string describeDifference(const Image& seen, const Image& expected, const std::string& label);

} // namespace harness
