// An image of the window, as read back from it: its pixels, probes on them, and saving it as a
// PNG (and reading one back).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harness {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

// The window's pixels as 0xRRGGBB, stored as XGetImage and PNG store them: row 0 at the top.
// The accessors take GL's window coordinates instead (row 0 at the bottom), so that a test
// can use the same numbers as the drawing code.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool contains(int column, int windowRow) const
    {
        return column >= 0 && column < width && windowRow >= 0 && windowRow < height;
    }
    // The pixel at (column, windowRow); black outside the image.
    std::uint32_t at(int column, int windowRow) const;
    bool isWhite(int column, int windowRow) const { return at(column, windowRow) == white; }

    bool operator==(const Image& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    bool operator!=(const Image& other) const { return !(*this == other); }

    // How many pixels are white.
    int whiteCount() const;

    // A small picture of the pixels around (column, windowRow), top row first: '#' for white,
    // '.' for black, '?' for anything else, the probed pixel in brackets.
    std::string neighbourhood(int column, int windowRow, int radius = 4) const;
};

// Writes the frame as an 8-bit RGB PNG; false if the file cannot be written.
bool writePng(const Image& frame, const std::string& path);

// Reads a PNG (of any colour type) into a frame; nullopt if it cannot be read.
std::optional<Image> readPng(const std::string& path);

} // namespace harness
