// Google Benchmark's CSV rows and context lines, as frame_cost writes them.
#include "frame_cost_output.h"

#include <sstream>
#include <vector>

namespace bench {

namespace {

// frame_cost's benchmarks report under NAME/process_time/real_time, and with repetitions the
// median under that name followed by _median.
std::string baseName(std::string name)
{
    for (const std::string suffix : {"_median", "/process_time/real_time"}) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.erase(name.size() - suffix.size());
        }
    }
    return name;
}

std::vector<std::string> splitCsv(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// The value of a "key: value" line of the run's context, as Google Benchmark prints it.
std::string contextValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + ": ", 0) == 0) {
            return line.substr(key.size() + 2);
        }
    }
    return "";
}

} // namespace

FrameCostFigures readFrameCostOutput(const std::string& standardOutput, const std::string& context,
                                     int repetitions)
{
    FrameCostFigures run;
    std::istringstream lines(standardOutput);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = splitCsv(line);
        // name, iterations, real_time, cpu_time, time_unit, ...: the header and the mean,
        // standard deviation and variation rows are skipped.
        if (fields.size() < 5 || fields[0] == "name" ||
            (repetitions > 1 && fields[0].find("_median") == std::string::npos)) {
            continue;
        }
        const std::string name = baseName(fields[0]);
        run.wallTime[name] = std::stod(fields[2]);
        run.cpuTime[name] = std::stod(fields[3]);
    }
    run.renderer = contextValue(context, "GL_RENDERER");
    run.version = contextValue(context, "GL_VERSION");
    run.firstClearFlush = std::stod("0" + contextValue(context, "first_clear_flush_us"));
    run.firstDisplay = std::stod("0" + contextValue(context, "first_display_us"));
    run.secondDisplay = std::stod("0" + contextValue(context, "second_display_us"));
    return run;
}

std::optional<double> figureOf(const std::map<std::string, double>& figures,
                               const std::string& name)
{
    const auto found = figures.find(name);
    if (found == figures.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace bench
