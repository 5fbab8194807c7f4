// Takes the picture of the program's window that the docs show: the program run once in a private
// X server, its window read once a frame shows the axes, then ended with q.
//   gallery_screenshot PROGRAM WINDOW.png [PROGRAM OPTIONS...]
// The options are handed to the program after -geometry +0+0 (a -geometry of their own wins).
// tools/capture-screenshot runs it and writes the committed PNG from its picture. What the
// program writes goes to the same streams. Status 0 when the window showed the axes and the
// program ended with status 0 on q; 1, with a line that says why, when it did not (a program
// that ends by itself is seen at once, and said so); 2 when the command line is wrong or the
// program could not be run.
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "image.h"
#include "observer.h"
#include "program_end.h"
#include "scene_mapping.h"
#include "time_limits.h"
#include "x_window.h"

namespace {

// The side of the square of pixels around the window's centre, where the axes cross, that is
// looked at for them: a frame with any of its pixels white shows the axes.
constexpr int crossingSide = 4;

// Whether the frame shows the axes' crossing, white on black, at the centre of the window.
bool showsAxes(const harness::Image& frame)
{
    const scene_mapping::WindowPoint centre =
        scene_mapping::sceneToWindow(0.0, 0.0, 0.0, 0.0, frame.width, frame.height);
    const int left = static_cast<int>(centre.x) - crossingSide / 2;
    const int bottom = static_cast<int>(centre.y) - crossingSide / 2;
    for (int row = bottom; row < bottom + crossingSide; ++row) {
        for (int column = left; column < left + crossingSide; ++column) {
            if (frame.isWhite(column, row)) {
                return true;
            }
        }
    }
    return false;
}

// "ended with exit status 1", or "was killed by signal 11 (SIGSEGV, ...)".
std::string howItEnded(const harness::ExitResult& end)
{
    return (end.exited ? "ended with " : "was ") + harness::describe(end);
}

// ". It was\n  in drawPoints() at ...\nand has been ended from outside.", where the program was
// stuck; nothing otherwise.
std::string wasStuck(const harness::Observation& run)
{
    return run.stuck ? ". It was\n" + harness::describe(*run.stuck, "  ") +
                           "\nand has been ended from outside."
                     : "";
}

int screenshot(const std::string& name, const std::string& program, const std::string& path,
               const std::vector<std::string>& options)
{
    harness::RunPlan plan;
    plan.program = program;
    plan.arguments.insert(plan.arguments.end(), options.begin(), options.end());
    plan.wanted = showsAxes;
    // Only a frame with the axes is taken, however long another picture stays unchanged.
    plan.settleTime = harness::screenshotStepLimit;
    plan.patience = harness::screenshotStepLimit;
    plan.windowPatience = harness::screenshotStepLimit;
    harness::XConnection x; // to a private X server; DISPLAY names it from here on
    const harness::Observation run = harness::observeProgram(x, plan);
    std::cout << run.standardOutput << std::flush;
    std::cerr << run.standardError;

    const bool axes = run.picture && showsAxes(*run.picture);
    if (run.endedBeforeQ && (!run.windowShown || !axes)) {
        std::cerr << name << ": the demo " << howItEnded(*run.exit) << " before "
                  << (run.windowShown ? "it drew a frame" : "its window appeared") << "\n";
        return 1;
    }
    if (!run.windowShown) {
        std::cerr << name << ": no window titled \"" << harness::demoTitle << "\" appeared in "
                  << harness::describeLimit(plan.windowPatience) << wasStuck(run) << "\n";
        return 1;
    }
    if (!axes) {
        if (run.picture && run.picture->whiteCount() == 0) {
            std::cerr << name << ": " << run.blank
                      << ": no frame reached it, or every frame drew nothing" << wasStuck(run)
                      << "\n";
        } else {
            std::cerr << name << ": the window showed no frame with the axes in "
                      << harness::describeLimit(plan.patience) << wasStuck(run) << "\n";
        }
        return 1;
    }
    if (!harness::writePng(*run.picture, path)) {
        std::cerr << name << ": could not write " << path << "\n";
        return 1;
    }
    if (run.stuck) {
        std::cerr << name << ": the demo did not end on q" << wasStuck(run) << "\n";
        return 1;
    }
    if (run.endedBeforeQ || !run.exit->exited || run.exit->status != 0) {
        std::cerr << name << ": the demo " << howItEnded(*run.exit)
                  << (run.endedBeforeQ ? " before q\n" : "\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " PATH/TO/tavrilon OUTPUT.png [PROGRAM OPTIONS...]\n";
        return 2;
    }
    try {
        return screenshot(argv[0], argv[1], argv[2],
                          std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 2;
    }
}
