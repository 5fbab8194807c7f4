// The soak's run: random key events at a high rate for minutes, with the window resized now and
// then; then the arrows that undo the walk, the picture after them, and q. What it saw is the
// result; the soak test judges it, the benchmarks report its figures.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"

namespace soak {

struct SoakResult {
    // The strokes, and what a GLUT window of the soak's own made of them.
    int strokesTried = 0;
    std::vector<std::string> unbound; // no key of the keymap could be given the symbol
    std::vector<std::string> ignored; // GLUT called neither key callback
    std::set<int> characterCodes;     // codes that reached the keyboard callback
    std::set<int> specialCodes;       // codes that reached the special-key callback
    std::vector<int> missingCharacterCodes;
    std::vector<int> missingSpecialCodes;

    // The run itself.
    double seconds = 0.0;     // asked for
    double sentSeconds = 0.0; // how long the events went on: less if the program ended
    long strokes = 0;         // press and release pairs sent
    long arrowStrokes = 0;    // of which arrows
    int resizes = 0;
    double framesPerSecond = 0.0;
    bool aliveThroughout = false;
    // Resident memory (VmRSS): before the first key, half-way and at the end, each time with the
    // window at the program's own 600 x 600; and the most seen at any size.
    long residentWarmKb = 0;
    long residentMidKb = 0;
    long residentEndKb = 0;
    long residentMaxKb = 0;

    // Back to the start: the arrows that undid the walk, and what was seen then.
    long undoStrokes = 0;
    float finalOffsetX = 0.0f; // the translation of the last frame
    float finalOffsetY = 0.0f;
    bool pictureRestored = false;
    std::string savedFrames; // where the first and last frames went when they differ

    std::optional<harness::ExitResult> quit; // after q, if the program ended; or its own end
    std::string died;  // how it ended by itself before q, in words (harness::describeEnd)
    std::string stuck; // where its main thread was when q did not end it
};

// Runs the soak for the given time, the events drawn from a generator seeded with seed.
SoakResult runSoak(double seconds, unsigned int seed);

} // namespace soak
