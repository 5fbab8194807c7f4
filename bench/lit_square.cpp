// Reading a small square of the window with XGetImage, anywhere or at its centre.
#include "lit_square.h"

#include <cstdint>

#include <X11/Xutil.h>

#include "image.h"
#include "scene_mapping.h"

namespace bench {

std::optional<bool> squareLit(harness::XConnection& x, Window window, int column, int row, int side)
{
    const auto extent = static_cast<unsigned int>(side);
    XImage* image = XGetImage(x.display(), window, column, row, extent, extent, AllPlanes, ZPixmap);
    // A window that is gone or unmapped makes XGetImage raise an X error; it is taken here, before
    // the early return, so that it does not linger for a later check.
    x.takeLastError();
    if (image == nullptr) {
        return std::nullopt;
    }
    bool lit = false;
    for (int down = 0; down < side && !lit; ++down) {
        for (int across = 0; across < side && !lit; ++across) {
            // The mask drops the bits above the 24 of colour, so 0xFFFFFFFF and 0x00FFFFFF compare
            // alike.
            lit = (static_cast<std::uint32_t>(XGetPixel(image, across, down)) & 0xFFFFFFu) ==
                  harness::white;
        }
    }
    XDestroyImage(image);
    return lit;
}

bool centreLit(harness::XConnection& x, Window window)
{
    constexpr int probeSide = 3;
    // One pixel before the middle, so the square surrounds it: a size of 500 would give 249,
    // covering 249 to 251.
    constexpr int corner = scene_mapping::defaultWindowSize / 2 - 1;
    return squareLit(x, window, corner, corner, probeSide).value_or(false);
}

} // namespace bench
