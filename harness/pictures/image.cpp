// Pixel probes, the neighbourhood picture, and PNG output and input of an image of the window.
#include "image.h"

#include <algorithm>
#include <sstream>

#include <png.h>

namespace harness {

// Callers need no range check of their own: neighbourhood counts on this when its square hangs
// over the edge of the image.
std::uint32_t Image::at(int column, int windowRow) const
{
    if (!contains(column, windowRow)) {
        return black;
    }
    // Window rows count from the bottom and stored rows from the top, so the row is flipped: with
    // a height of 400, window row 0 reads stored row 399.
    const int imageRow = height - 1 - windowRow;
    return pixels[static_cast<size_t>(imageRow) * static_cast<size_t>(width) +
                  static_cast<size_t>(column)];
}

int Image::whiteCount() const
{
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), white));
}

std::string Image::neighbourhood(int column, int windowRow, int radius) const
{
    std::ostringstream picture;
    picture << "around (" << column << ", " << windowRow << "), top row first:\n";
    // Counts down because window rows grow upwards; the text then stands the same way up as the
    // window. A radius of 4 gives nine rows of nine marks.
    for (int row = windowRow + radius; row >= windowRow - radius; --row) {
        picture << "  ";
        for (int x = column - radius; x <= column + radius; ++x) {
            const std::uint32_t colour = at(x, row);
            const char mark = colour == white ? '#' : colour == black ? '.' : '?';
            // Both forms are three characters wide, so the brackets don't push the columns out of
            // line.
            if (x == column && row == windowRow) {
                picture << '[' << mark << ']';
            } else {
                picture << ' ' << mark << ' ';
            }
        }
        picture << '\n';
    }
    return picture.str();
}

bool writePng(const Image& frame, const std::string& path)
{
    std::vector<png_byte> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (const std::uint32_t colour : frame.pixels) {
        // The pixels are already in PNG's row order, so nothing is flipped here. Red sits in the
        // high byte: 0x123456 is written as 0x12, 0x34, 0x56.
        rgb.push_back(static_cast<png_byte>((colour >> 16) & 0xFF));
        rgb.push_back(static_cast<png_byte>((colour >> 8) & 0xFF));
        rgb.push_back(static_cast<png_byte>(colour & 0xFF));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

std::optional<Image> readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Must be set before the buffer is sized: PNG_IMAGE_SIZE works from the format, and libpng
    // converts the file's own colour type to it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // With no background given, libpng lays transparent pixels over what the buffer holds, here
    // zeros, so they come out on black.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Image frame;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.pixels.reserve(rgb.size() / 3);
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
        frame.pixels.push_back(static_cast<std::uint32_t>(rgb[at]) << 16 |
                               static_cast<std::uint32_t>(rgb[at + 1]) << 8 | rgb[at + 2]);
    }
    return frame;
}

} // namespace harness
