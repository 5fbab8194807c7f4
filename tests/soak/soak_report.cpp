// The soak run's report, line by line.
#include "soak_report.h"

#include <cstdio>
#include <vector>

namespace soak {

namespace {

// The pattern must hold exactly one conversion that takes a double, since snprintf trusts it
// blindly; integers are therefore cast by the callers. Output beyond 63 characters is cut off, not
// overrun.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string listOf(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        // The separator goes before an item once there is text, so "a" and "b" give "a, b" with
        // none trailing.
        text += (text.empty() ? "" : ", ") + item;
    }
    return text.empty() ? "none" : text;
}

std::string codes(const std::vector<int>& items)
{
    std::vector<std::string> texts;
    for (const int item : items) {
        texts.push_back(std::to_string(item));
    }
    return listOf(texts);
}

} // namespace

std::string describe(const SoakResult& result)
{
    // A run with no sending time reports 0 instead of dividing by zero; 12000 strokes in 2.5
    // seconds give 4800.
    const double strokesPerSecond =
        result.sentSeconds > 0 ? static_cast<double>(result.strokes) / result.sentSeconds : 0.0;
    // The code counts are sizes of sets, so strokes that give the same code, as BackSpace and
    // Control+H both give 8, count once.
    std::string text = "- keys: " + std::to_string(result.strokesTried) +
                       " strokes tried; GLUT made " + std::to_string(result.characterCodes.size()) +
                       " character codes of them (missing: " + codes(result.missingCharacterCodes) +
                       ") and " + std::to_string(result.specialCodes.size()) +
                       " special codes (missing: " + codes(result.missingSpecialCodes) +
                       "); no key for: " + listOf(result.unbound) +
                       "; ignored by GLUT: " + listOf(result.ignored) + "\n";
    text += "- sent: " + std::to_string(result.strokes) + " key presses and releases (" +
            format("%.0f", strokesPerSecond) + " a second), " +
            std::to_string(result.arrowStrokes) + " of them arrows; " +
            std::to_string(result.resizes) + " resizes; the demo drew " +
            format("%.0f fps", result.framesPerSecond) + " meanwhile\n";
    // A dead program ends the report here: the later lines rest on measurements that a run cut
    // short may never have filled in.
    if (!result.aliveThroughout) {
        return text + "- alive throughout: NO, " +
               (result.died.empty() ? "the program ended" : result.died) + "\n";
    }
    // The sign is always printed: 51200 kB half-way and 51328 kB at the end give "+128".
    text += "- alive throughout: yes; resident memory at 600 x 600 " +
            std::to_string(result.residentWarmKb) + " kB before the first key, " +
            std::to_string(result.residentMidKb) + " kB half-way, " +
            std::to_string(result.residentEndKb) + " kB at the end (" +
            std::to_string(result.residentMaxKb) + " kB at most, at any size): " +
            format("%+.0f", static_cast<double>(result.residentEndKb - result.residentMidKb)) +
            " kB in the second half\n";
    // %g keeps a tiny leftover offset visible, where fixed decimals could round it to 0.
    text += "- undone with " + std::to_string(result.undoStrokes) + " arrows: last offset (" +
            format("%g", static_cast<double>(result.finalOffsetX)) + ", " +
            format("%g", static_cast<double>(result.finalOffsetY)) + "); picture " +
            (result.pictureRestored ? "exactly the first one"
                                    : "DIFFERENT, see " + result.savedFrames) +
            "\n";
    // runSoak leaves quit empty when the program hung, and stuck then holds the text to show.
    return text + "- q: " +
           (result.quit ? harness::describe(*result.quit)
                        : "STILL RUNNING, its main thread\n" + result.stuck) +
           "\n";
}

} // namespace soak
