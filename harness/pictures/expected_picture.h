// The picture the program must show: every outcome that GL's rules allow for the axes and the
// gallery (allowed_shapes.h), and the one of them nearest to a frame seen, against which each
// pixel is checked (docs/expected-picture.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "allowed_shapes.h"
#include "gallery_description.h"
#include "pixel_probe.h"

namespace expected {

// The expected picture for one view: every outcome that GL's rasterisation rules allow. Each
// check is against the one allowed outcome nearest to the frame seen, so that a report shows
// the pixels that no allowed outcome explains.
class Picture {
public:
    explicit Picture(const View& view = {});
    // The picture of these elements alone, drawn in this order: a part of the scene, or a
    // frame cut short.
    Picture(const View& view, std::vector<gallery::Element> elements);

    const View& view() const { return view_; }

    // A probe for every pixel whose colour the allowed outcome nearest to the frame decides:
    // the whole picture.
    std::vector<harness::Probe> everyPixel(const harness::Image& seen) const;

    // The probes about one element, in the allowed outcome nearest to the frame: every pixel
    // it draws (white), and every pixel within margin pixels of the box round everything it
    // may draw that nothing draws (black), so that a missing edge, a gap or a wrongly filled
    // region inside or around the element shows.
    std::vector<harness::Probe> around(const std::string& elementName, const harness::Image& seen,
                                       int margin = 3) const;

    // The outcome that GL's reference rules give, every choice settled the diamond-exit way
    // (the lower or left pixel for a line on a pixel edge, no pixel whose centre lies on a
    // filled shape's edge): one allowed frame, for tests of the picture itself.
    harness::Image diamondExit() const;

private:
    // One allowed outcome, pixel by pixel, with the element that draws each white pixel.
    struct Outcome {
        std::vector<Footprint> footprints; // one per element, in the same order
        std::vector<Expect> pixels;        // bottom row first
        std::vector<int> drawnBy;          // the first element that draws each white pixel
    };

    Outcome nearest(const harness::Image& seen) const;
    size_t index(int column, int row) const;
    Expect at(const Outcome& outcome, int column, int row) const;

    View view_;
    std::vector<gallery::Element> elements_; // gallery::scene(), or the elements it was given
    std::vector<Shape> shapes_;              // one per element, in the same order
};

} // namespace expected
