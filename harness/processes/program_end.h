// How the program under test ended, or where it is stuck, in words a learner can act on: the
// signal that killed it by name, what it said itself (never a tracer's own lines), and the frames
// of its stack that lie in this source tree, innermost first, each with its file and line.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "child_process.h"

namespace harness {

// One frame of a stack that lies in this source tree: the program's own code.
struct StackEntry {
    std::string function; // e.g. "drawPoints()"
    std::string file;     // from the root of the tree, e.g. "scene/gallery.cpp"
    int line = 0;
};

// The root of this source tree, which the program's debug information names its files by.
const char* sourceDirectory();

// The frames of a backtrace that lie in sourceDir, innermost first. Two forms are read: the
// one apitrace prints when it catches a signal ("build/tavrilon: drawPoints+0x182f:
// /src/scene/gallery.cpp:98", one frame a line) and eu-stack's ("#12 0x... drawTriangleFan"
// followed by "    /src/scene/gallery.cpp:143:19"). Inlined functions count as frames.
std::vector<StackEntry> stackInSource(const std::string& backtrace,
                                      const std::string& sourceDir = sourceDirectory());

// The frames one a line, each line starting with the indent: "in drawPoints() at
// scene/gallery.cpp line 98", then "called from drawGallery() at scene/gallery.cpp line 200".
std::string describeStack(const std::vector<StackEntry>& frames, const std::string& indent);

// Where a running process's main thread is: the frames of its stack in this tree, read with
// eu-stack (elfutils), or, in place of frames, why they could not be had.
struct Whereabouts {
    std::vector<StackEntry> frames;
    std::string unknownBecause; // empty when the stack was read
};
Whereabouts whereIs(pid_t pid);

// "in ...\n  called from ...", or a sentence on why where it was is not known.
std::string describe(const Whereabouts& where, const std::string& indent);

// The program's own standard error, without a tracer's lines: apitrace's "apitrace: ..." lines
// and the backtrace it prints under the signal it caught.
std::string withoutTracerLines(const std::string& standardError);

// How a program ended, in one sentence, and on the lines after it its own frames where a tracer
// printed them and what it wrote on standard error: "the program was killed by signal 11
// (SIGSEGV, ...)", or "the program ended with exit status 1". A program run under apitrace that
// dies of a signal makes apitrace catch it, print a backtrace and end with 128 + the signal:
// that is read as the signal, with the backtrace's frames.
std::string describeEnd(const ExitResult& result, const std::string& standardError);

} // namespace harness
