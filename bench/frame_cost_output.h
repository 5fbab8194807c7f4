// What frame_cost reports, read from what it writes: its figures as CSV on standard output, and
// the context (renderer, first frames) as "key: value" lines on standard error.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace bench {

// What frame_cost reports: per benchmark name, the median wall time and process CPU time of one
// iteration, in microseconds (nanoseconds for the bookkeeping benchmark).
struct FrameCostFigures {
    std::map<std::string, double> wallTime;
    std::map<std::string, double> cpuTime;
    std::string renderer; // GL_RENDERER and GL_VERSION as the run reported them
    std::string version;
    // The very first frames of the run, before any warm-up, in microseconds.
    double firstClearFlush = 0.0;
    double firstDisplay = 0.0;
    double secondDisplay = 0.0;
};

// A figure of a run (of its wallTime or cpuTime), or none when the run was killed before it.
std::optional<double> figureOf(const std::map<std::string, double>& figures,
                               const std::string& name);

// The figures in frame_cost's standard output, and its GL identity and first frames in its
// standard error (context). With repetitions above one only the medians are taken.
FrameCostFigures readFrameCostOutput(const std::string& standardOutput, const std::string& context,
                                     int repetitions);

} // namespace bench
