// Reading the time scale and naming a limit made with it.
#include "time_scale.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace harness {

namespace {

// The scale from the variable's text; exits on text that is not a whole number from 1 up.
int readTimeScale()
{
    const char* text = std::getenv(timeScaleVariable);
    if (text == nullptr || *text == '\0') {
        return 1;
    }
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    // A ceiling far above any machine's need keeps the products inside the range of the limits.
    constexpr long largestScale = 1000;
    if (*text < '1' || *text > '9' || *end != '\0' || scale > largestScale) {
        std::fprintf(stderr,
                     "%s=%s: the time scale must be a whole number from 1 to %ld, the factor "
                     "that every time limit is multiplied by\n",
                     timeScaleVariable, text, largestScale);
        std::exit(EXIT_FAILURE);
    }
    return static_cast<int>(scale);
}

// Seconds as a message gives them: "20 s", "1.5 s".
std::string seconds(std::chrono::milliseconds duration)
{
    std::ostringstream text;
    text << static_cast<double>(duration.count()) / 1000.0 << " s";
    return text.str();
}

} // namespace

int timeScale()
{
    static const int scale = readTimeScale();
    return scale;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds base)
{
    return base * timeScale();
}

std::string describeLimit(std::chrono::milliseconds limit)
{
    const int scale = timeScale();
    if (scale == 1) {
        return seconds(limit) + " (time scale 1, " + timeScaleVariable + ")";
    }
    return seconds(limit) + " (" + seconds(limit / scale) + " × time scale " +
           std::to_string(scale) + ", " + timeScaleVariable + ")";
}

} // namespace harness
