// The tests' pixel checks: the harness's probes (harness/pictures/pixel_probe.h) as GoogleTest
// results, each miss reported with the element, the pixel, the colours and a picture, and the frame
// saved as a PNG named after the running test.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// GoogleTest before Xlib: Xlib's macros None and Bool would break GoogleTest's headers.
#include <gtest/gtest.h>

#include "image.h"
#include "pixel_probe.h"
#include "x_window.h"

namespace harness {

// Where a frame of the running test goes: artifactPath of the test's name and the label.
std::string testArtifactPath(const std::string& label);

// Success when every probe sees its colour. Otherwise the message is describeMisses's; the
// frame is written to testArtifactPath(label) and the message gives the path.
::testing::AssertionResult checkProbes(const Image& frame, const std::vector<Probe>& probes,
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
              const std::function<std::vector<Probe>(const Image&)>& probesFor,
              const std::string& label, std::chrono::milliseconds timeout = defaultTimeout);

// Success when the two frames are the same pixel for pixel. Otherwise the message is
// describeDifference's, and both frames are written as PNGs (labels label-seen and
// label-expected).
::testing::AssertionResult checkSameFrame(const Image& seen, const Image& expected,
                                          const std::string& label);

// Writes the frame to testArtifactPath(label) and says where: "frame saved to PATH", for the
// message of a failed check.
std::string saveForInspection(const Image& frame, const std::string& label);

// Polls the window until it shows exactly the expected frame; on timeout, the last frame seen
// is reported as checkSameFrame reports it.
::testing::AssertionResult waitForSameFrame(XConnection& x, Window window, const Image& expected,
                                            const std::string& label,
                                            std::chrono::milliseconds timeout = defaultTimeout);

} // namespace harness
