// Checking pixel probes and whole frames, and describing what was missed.
#include "pixel_probe.h"

#include <cstdio>
#include <optional>
#include <sstream>

namespace harness {

namespace {

// How many misses a description spells out; the rest are only counted.
constexpr int reportedMisses = 3;
// The neighbourhood pictures span this many pixels on each side of a miss.
constexpr int pictureRadius = 5;

char mark(std::uint32_t colour)
{
    return colour == white ? '#' : colour == black ? '.' : '?';
}

// Where pixel (column, row) is in a grid of marks the size of the frame, held bottom row first
// like the window rows the probes use (Image::pixels holds the top row first).
size_t gridIndex(const Image& frame, int column, int row)
{
    return static_cast<size_t>(row) * static_cast<size_t>(frame.width) +
           static_cast<size_t>(column);
}

// The pixels around (column, row), top row first, as seen on the left and as expected on the
// right ('#' white, '.' black, ' ' no expectation), the probed pixel in brackets.
std::string sideBySide(const Image& seen, const std::vector<char>& expected, int column, int row)
{
    std::ostringstream picture;
    picture << "    seen" << std::string(static_cast<size_t>(6 * pictureRadius), ' ')
            << "expected\n";
    for (int y = row + pictureRadius; y >= row - pictureRadius; --y) {
        std::string left = "    ";
        std::string right = "   ";
        for (int x = column - pictureRadius; x <= column + pictureRadius; ++x) {
            const bool probed = x == column && y == row;
            const char want = seen.contains(x, y) ? expected[gridIndex(seen, x, y)] : ' ';
            left += probed ? '[' : ' ';
            left += mark(seen.at(x, y));
            left += probed ? ']' : ' ';
            right += probed ? '[' : ' ';
            right += want;
            right += probed ? ']' : ' ';
        }
        picture << left << right << '\n';
    }
    return picture.str();
}

} // namespace

std::string colourName(std::uint32_t colour)
{
    if (colour == white) {
        return "white";
    }
    if (colour == black) {
        return "black";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%06X", colour);
    return hex;
}

bool matchesAll(const Image& frame, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        if (frame.at(probe.column, probe.row) != probe.expected) {
            return false;
        }
    }
    return true;
}

std::string describeMisses(const Image& frame, const std::vector<Probe>& probes,
                           const std::string& label)
{
    std::vector<const Probe*> misses;
    for (const Probe& probe : probes) {
        if (frame.at(probe.column, probe.row) != probe.expected) {
            misses.push_back(&probe);
        }
    }
    if (misses.empty()) {
        return {};
    }

    std::vector<char> expected(frame.pixels.size(), ' ');
    for (const Probe& probe : probes) {
        if (frame.contains(probe.column, probe.row)) {
            expected[gridIndex(frame, probe.column, probe.row)] = mark(probe.expected);
        }
    }
    std::ostringstream description;
    description << misses.size() << " of " << probes.size() << " probed pixels are wrong in a "
                << frame.width << " x " << frame.height << " frame (" << label
                << "); pixels in image coordinates, x from the left, y from the top:\n";
    for (size_t i = 0; i < misses.size() && i < static_cast<size_t>(reportedMisses); ++i) {
        const Probe& miss = *misses[i];
        description << "  " << miss.element << ": pixel x " << miss.column << ", y "
                    << frame.height - 1 - miss.row << ": expected " << colourName(miss.expected)
                    << ", seen " << colourName(frame.at(miss.column, miss.row)) << "\n"
                    << sideBySide(frame, expected, miss.column, miss.row);
    }
    return description.str();
}

std::string describeDifference(const Image& seen, const Image& expected, const std::string& label)
{
    if (seen == expected) {
        return {};
    }
    std::ostringstream description;
    if (seen.width != expected.width || seen.height != expected.height) {
        description << "the frame is " << seen.width << " x " << seen.height << ", expected "
                    << expected.width << " x " << expected.height << " (" << label << ")\n";
        return description.str();
    }
    // Read as an image is, from the top row down.
    std::optional<std::pair<int, int>> first;
    int differing = 0;
    for (int row = seen.height - 1; row >= 0; --row) {
        for (int column = 0; column < seen.width; ++column) {
            if (seen.at(column, row) != expected.at(column, row)) {
                ++differing;
                if (!first) {
                    first = std::make_pair(column, row);
                }
            }
        }
    }
    const auto [column, row] = *first;
    std::vector<char> marks(expected.pixels.size());
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            marks[gridIndex(expected, x, y)] = mark(expected.at(x, y));
        }
    }
    description << differing << " pixels differ from the expected frame (" << label
                << "); the first, reading from the top (image coordinates, x from the left, y "
                   "from the top): x "
                << column << ", y " << seen.height - 1 - row << ": expected "
                << colourName(expected.at(column, row)) << ", seen "
                << colourName(seen.at(column, row)) << "\n"
                << sideBySide(seen, marks, column, row);
    return description.str();
}

} // namespace harness
