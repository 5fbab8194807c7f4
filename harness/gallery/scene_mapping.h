// Where a point of the scene plane lands in the window: the mapping that the tests, the
// benchmarks and the labelled gallery picture compute their pixel positions with.
#pragma once

namespace scene_mapping {

// The view shows the square from -viewHalfExtent to viewHalfExtent on both axes, stretched
// over the whole window.
constexpr double viewHalfExtent = 1.1;

// The window's size when nothing has resized it, in pixels.
constexpr int defaultWindowSize = 600;

// One pan step, in scene units: the float nearest to 0.1.
constexpr float panStep = 0.1f;

// A position in window coordinates, in pixels from the lower-left corner (GL's convention),
// not rounded: a pixel's centre is at (column + 0.5, row + 0.5).
struct WindowPoint {
    double x;
    double y;
};

// Scene point (x, y), drawn with the view offset (offsetX, offsetY), in a window of
// width x height pixels.
constexpr WindowPoint sceneToWindow(double x, double y, double offsetX = 0.0, double offsetY = 0.0,
                                    int width = defaultWindowSize, int height = defaultWindowSize)
{
    return {(x + offsetX + viewHalfExtent) / (2.0 * viewHalfExtent) * width,
            (y + offsetY + viewHalfExtent) / (2.0 * viewHalfExtent) * height};
}

// The row of an image as XGetImage or a PNG stores it (row 0 at the top) that holds window
// row windowRow (row 0 at the bottom).
constexpr int imageRow(int windowRow, int height = defaultWindowSize)
{
    return height - 1 - windowRow;
}

} // namespace scene_mapping
