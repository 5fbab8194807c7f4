// The report on one run of the program beside the gallery as it should be, as script/compare
// prints it: which elements differ (named, with their wrong pixels counted and boxed in image
// coordinates), how the GL calls depart from the gallery's, every GL error the frame raises,
// what OpenGL dropped or refused without a word, and how the program ended, each with the line
// of the source it comes from; and a PNG of three panels: expected, drawn and the difference.
#pragma once

#include <ostream>
#include <string>

#include "observer.h"

namespace report {

// The run that the report needs: the program traced, its picture the first frame that is the
// gallery's or the one it has kept drawing a moment, the GL errors of its first frame replayed.
harness::RunPlan comparePlan(const std::string& program);

// Writes the report on a run made by comparePlan to out, and its difference picture to
// picturePath (and the drawn picture alone to screenshotPath, if it is not empty) when the window
// showed a picture: a caller removes those of an earlier run before this one starts. True when
// the picture and the calls are the gallery's and no GL error is raised.
bool reportRun(const harness::Observation& run, const std::string& picturePath,
               const std::string& screenshotPath, std::ostream& out);

} // namespace report
