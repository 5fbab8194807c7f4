// Pixel probes: the colour a test expects at given pixels of a frame, and checks that report
// each miss with the element, the pixel, the colours and a picture, and save the frame as a PNG.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame.h"
#include "x_window.h"

namespace harness {

// One expectation: this pixel shows this colour, because of this element of the picture.
struct Probe {
    std::string element; // what puts the colour there, e.g. "line loop" or "background"
    int column = 0;
    int row = 0; // window row, 0 at the bottom, as in Frame::at
    std::uint32_t expected = black;
};

// "white", "black" or the colour in hex.
std::string colourName(std::uint32_t colour);

// Whether every probe sees its colour: cheap enough to poll with.
bool matchesAll(const Frame& frame, const std::vector<Probe>& probes);

// Success when every probe sees its colour. Otherwise the message counts the misses and shows
// the first few: element, pixel, expected and seen colour, and the neighbourhood as seen and as
// expected; the frame is written to artifactPath(label) and the message gives the path.
::testing::AssertionResult checkProbes(const Frame& frame, const std::vector<Probe>& probes,
                                       const std::string& label);

// Polls the window until a frame satisfies every probe; on timeout, the last frame seen is
// reported as checkProbes reports it. For waiting until a key's effect shows.
::testing::AssertionResult waitForProbes(XConnection& x, Window window,
                                         const std::vector<Probe>& probes, const std::string& label,
                                         std::chrono::milliseconds timeout = defaultTimeout);

// The same, for probes that depend on the frame seen: for each frame polled, probesFor gives
// the probes it must satisfy (for a picture that allows more than one outcome, those of the
// outcome nearest to the frame).
::testing::AssertionResult
waitForProbes(XConnection& x, Window window,
              const std::function<std::vector<Probe>(const Frame&)>& probesFor,
              const std::string& label, std::chrono::milliseconds timeout = defaultTimeout);

// Success when the two frames are the same pixel for pixel. Otherwise the message gives the
// number of differing pixels and the first one with both neighbourhoods, and both frames are
// written as PNGs (labels label-seen and label-expected).
::testing::AssertionResult checkSameFrame(const Frame& seen, const Frame& expected,
                                          const std::string& label);

// Writes the frame to artifactPath(label) and says where: "frame saved to PATH", for the
// message of a failed check.
std::string saveForInspection(const Frame& frame, const std::string& label);

// Polls the window until it shows exactly the expected frame; on timeout, the last frame seen
// is reported as checkSameFrame reports it.
::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Frame& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout = defaultTimeout);

} // namespace harness
