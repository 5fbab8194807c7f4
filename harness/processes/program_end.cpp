// Reading a program's end and its stack: apitrace's and eu-stack's backtraces
// cut down to the frames of this source tree, and a tracer's own lines taken out of what the
// program wrote.
#include "program_end.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

#include <cxxabi.h>

#include "signal_name.h"
#include "time_limits.h"

namespace harness {

namespace {

// What apitrace prints when it catches a signal in the program, before its backtrace, and
// after it.
constexpr const char* caughtSignal = "apitrace: warning: caught signal ";
constexpr const char* defaultAction = "apitrace: info: taking default action for signal";
constexpr const char* tracerPrefix = "apitrace: ";

// How a sanitizer's run-time says that it caught a signal (it then reports and ends the program
// with a status of its own), and the signal.
constexpr std::pair<const char*, int> sanitizerSignals[] = {
    {"Sanitizer: SEGV on", SIGSEGV}, {"Sanitizer: BUS on", SIGBUS},   {"Sanitizer: FPE on", SIGFPE},
    {"Sanitizer: ILL on", SIGILL},   {"Sanitizer: ABRT on", SIGABRT},
};

// A function's name as a learner wrote it: demangled, without the anonymous namespace that the
// program's helpers live in, with the parentheses that a C++ name carries.
std::string readableName(std::string name)
{
    if (name.rfind("_Z", 0) == 0) {
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
        if (status == 0 && demangled) {
            name = demangled.get();
        }
    }
    const std::string anonymous = "(anonymous namespace)::";
    for (auto at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous)) {
        name.erase(at, anonymous.size());
    }
    if (name.empty()) {
        return "a function";
    }
    return name.find('(') == std::string::npos ? name + "()" : name;
}

// The function named on a line of a backtrace, before the file. apitrace's: "build/tavrilon:
// drawPoints+0x182f: " gives "drawPoints"; the sanitizers': "    #1 0x55d0 in display() "
// gives "display()".
std::string functionBefore(const std::string& beforePath)
{
    std::string text = beforePath;
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
        text.pop_back();
    }
    if (const auto in = text.find(" in "); in != std::string::npos && text.find('#') < in) {
        return text.substr(in + 4);
    }
    const auto colon = text.rfind(": ");
    std::string function = colon == std::string::npos ? std::string() : text.substr(colon + 2);
    const auto offset = function.rfind("+0x");
    return offset == std::string::npos ? function : function.substr(0, offset);
}

// The function on a line of eu-stack's: "#12 0x00005614f46d9a14 drawTriangleFan".
std::string euStackFunction(const std::string& line)
{
    static const std::regex frame(R"(^#\d+\s+0x[0-9a-fA-F]+\s*(.*)$)");
    std::smatch match;
    return std::regex_match(line, match, frame) ? match[1].str() : std::string();
}

// Whether a line is one of a backtrace's: a frame of apitrace's ("...+0x1f", "?"), of eu-stack's
// or a sanitizer's ("#3 0x..."), the source line under an eu-stack frame ("    /src/a.cpp:3:9"),
// or eu-stack's thread heading ("TID 25409:").
bool backtraceLine(const std::string& line)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        return false;
    }
    return line.find("+0x") != std::string::npos || line[first] == '#' || line[first] == '/' ||
           line.compare(first, 1, "?") == 0 || line.rfind("TID ", 0) == 0;
}

// A file of the tree and a line in it, as "scene/gallery.cpp:98" (or ":98:7") begins `place`;
// nothing for text that only looks like one ("build/tavrilon+0x223e0) (BuildId: ...").
std::optional<std::pair<std::string, int>> fileAndLine(const std::string& place)
{
    static const std::regex fileLine(R"(^([A-Za-z0-9_./+-]+):(\d+)(:\d+)?\b.*$)");
    std::smatch match;
    if (!std::regex_match(place, match, fileLine)) {
        return std::nullopt;
    }
    return std::make_pair(match[1].str(), std::stoi(match[2].str()));
}

} // namespace

const char* sourceDirectory()
{
    return TAVRILON_SOURCE_DIR;
}

std::vector<StackEntry> stackInSource(const std::string& backtrace, const std::string& sourceDir)
{
    std::vector<StackEntry> frames;
    std::istringstream lines(backtrace);
    std::string line;
    std::string previous;
    const std::string root = sourceDir + "/";
    while (std::getline(lines, line)) {
        // The first backtrace only: a sanitizer may print the same stack again after a tracer.
        if (!backtraceLine(line)) {
            if (!frames.empty()) {
                break;
            }
            continue;
        }
        // The last mention: the program itself may be built inside the tree.
        const auto at = line.rfind(root);
        if (at != std::string::npos) {
            if (const auto place = fileAndLine(line.substr(at + root.size()))) {
                // eu-stack puts the file on a line of its own under the frame's function.
                const bool own = line.find_first_not_of(' ') == at;
                frames.push_back({readableName(own ? euStackFunction(previous)
                                                   : functionBefore(line.substr(0, at))),
                                  place->first, place->second});
            }
        }
        previous = line;
    }
    return frames;
}

std::string describeStack(const std::vector<StackEntry>& frames, const std::string& indent)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text << (i > 0 ? "\n" : "") << indent << (i == 0 ? "in " : "called from ")
             << frames[i].function << " at " << frames[i].file << " line " << frames[i].line;
    }
    return text.str();
}

Whereabouts whereIs(pid_t pid)
{
    ChildOptions options;
    // The first thread only (the main thread, where the program draws), inlined functions as
    // frames of their own, and each frame's source line.
    options.arguments = {"-1", "-i", "-s", "-p", std::to_string(pid)};
    ChildProcess stack("eu-stack", options);
    const auto ended = stack.waitForExit(stackReadingLimit);
    if (!ended) {
        stack.kill();
        return {{}, "eu-stack did not read its stack in time"};
    }
    if (ended->exited && ended->status == 127) {
        return {{}, "eu-stack, from Debian's elfutils, is not installed to read its stack"};
    }
    Whereabouts where{stackInSource(stack.standardOutput()), {}};
    if (where.frames.empty()) {
        where.unknownBecause =
            ended->exited && ended->status == 0
                ? "none of its stack's frames lies in this source tree (built without debug "
                  "information?)"
            : stack.standardError().find("Function not implemented") != std::string::npos
                ? "eu-stack could not read its stack: the system has no way to trace it (a "
                  "program emulated by qemu-user cannot be: it implements no ptrace). " +
                      stack.standardError()
                : "eu-stack could not read its stack: " + stack.standardError();
    }
    return where;
}

std::string describe(const Whereabouts& where, const std::string& indent)
{
    return where.frames.empty() ? indent + "where it was is not known: " + where.unknownBecause
                                : describeStack(where.frames, indent);
}

std::string withoutTracerLines(const std::string& standardError)
{
    std::istringstream lines(standardError);
    std::string line;
    std::string kept;
    bool inBacktrace = false;
    while (std::getline(lines, line)) {
        if (line.rfind(caughtSignal, 0) == 0) {
            inBacktrace = true;
        } else if (line.rfind(defaultAction, 0) == 0) {
            inBacktrace = false;
        } else if (!inBacktrace && line.rfind(tracerPrefix, 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

std::string describeEnd(const ExitResult& result, const std::string& standardError)
{
    // The signal that a tracer, or a sanitizer's run-time, caught, if one did: apitrace then ends
    // with 128 + the signal, a sanitizer with its own status.
    int caught = 0;
    if (const auto at = standardError.find(caughtSignal); at != std::string::npos) {
        caught = std::atoi(standardError.c_str() + at + std::strlen(caughtSignal));
    }
    for (const auto& [report, signal] : sanitizerSignals) {
        if (caught == 0 && standardError.find(report) != std::string::npos) {
            caught = signal;
        }
    }
    std::string text;
    if (!result.exited) {
        text = "the program was killed by " + signalName(result.status);
    } else if (caught > 0 && result.status == 128 + caught) {
        text = "the program was killed by " + signalName(caught);
    } else if (caught > 0) {
        text = "the program got " + signalName(caught) + ", and ended with exit status " +
               std::to_string(result.status);
    } else {
        text = "the program ended with exit status " + std::to_string(result.status);
    }
    const std::vector<StackEntry> frames = stackInSource(standardError);
    if (!frames.empty()) {
        text += "\n" + describeStack(frames, "  ");
    } else if (caught > 0) {
        text += "\n  (no frame of its stack lies in this source tree)";
    }
    const std::string said = withoutTracerLines(standardError);
    if (!said.empty()) {
        text += "\nits standard error:\n" + said;
        text.pop_back();
    }
    return text;
}

} // namespace harness
