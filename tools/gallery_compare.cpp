// Draws the program's picture in a private X server and sets it beside the gallery as it should
// be: which elements differ (named, with their wrong pixels counted and boxed in image
// coordinates), how the GL calls depart from the gallery's (an element added, missing or moved,
// a vertex, mode or state call changed), every GL error the frame raises, and what OpenGL dropped
// or refused without a word, each with the line of the source it comes from. It writes one PNG
// of three panels: expected, drawn and the difference, wrong pixels marked by kind. A program
// that dies, never finishes a frame or never shows one is answered too: with the signal and
// where it struck, where the program was stuck, or what stopped the frame.
//   gallery_compare [--screenshot DRAWN.png] PROGRAM DIFFERENCE.png
// PROGRAM is a tavrilon built with debug information, so that the trace can name source lines.
// --screenshot also writes the drawn picture alone (the watch mode of script/run writes it when
// there is no display to show the window on).
// Status 0 when the picture and the calls are the gallery's and no GL error is raised, 1 when
// something differs (the program's death and an endless frame included), 2 when the program
// could not be looked at. How the program ended after q is noted, not judged. The difference
// picture (and the drawn one) is removed first and written again only when the window showed a
// picture.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "compare_report.h"
#include "observer.h"
#include "x_window.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string screenshotPath;
    if (arguments.size() >= 2 && arguments[0] == "--screenshot") {
        screenshotPath = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2) {
        std::cerr << "usage: " << argv[0] << " [--screenshot DRAWN.png] PROGRAM DIFFERENCE.png\n";
        return 2;
    }
    try {
        const harness::RunPlan plan = report::comparePlan(arguments[0]);
        // No picture of an earlier run is left to be taken for this one's.
        std::remove(arguments[1].c_str());
        if (!screenshotPath.empty()) {
            std::remove(screenshotPath.c_str());
        }
        harness::XConnection x; // to a private X server; DISPLAY names it from here on
        const harness::Observation run = harness::observeProgram(x, plan);
        return report::reportRun(run, arguments[1], screenshotPath, std::cout) ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << argv[0] << ": " << failure.what() << "\n";
        return 2;
    }
}
