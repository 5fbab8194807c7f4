// Whether a small square of the window holds a white pixel, read on its own: a look that costs
// one small round trip to the X server, for the benchmarks that time when a frame arrives.
#pragma once

#include <optional>

#include <X11/Xlib.h>

#include "x_window.h"

namespace bench {

// Whether any pixel of the side x side square whose top-left corner is (column, row) is white,
// in image coordinates (row 0 at the top); nullopt if the window cannot be read (it is gone, or
// not mapped yet).
std::optional<bool> squareLit(harness::XConnection& x, Window window, int column, int row,
                              int side);

// Whether the pixels at the window's centre, where the demo's axes cross and where the minimal
// program's white clear shows, hold any white yet. False while the window cannot be read.
bool centreLit(harness::XConnection& x, Window window);

} // namespace bench
