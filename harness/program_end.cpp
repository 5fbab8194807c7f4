// Reading a program's end and its stack: signals by name, apitrace's and eu-stack's backtraces
// cut down to the frames of this source tree, and a tracer's own lines taken out of what the
// program wrote.
#include "program_end.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>

#include <cxxabi.h>

namespace harness {

namespace {

// How long eu-stack may take to read a stack: it takes a tenth of a second.
constexpr std::chrono::milliseconds stackReadingPatience{5000};

// What apitrace prints when it catches a signal in the program, before its backtrace, and
// after it.
constexpr const char* caughtSignal = "apitrace: warning: caught signal ";
constexpr const char* defaultAction = "apitrace: info: taking default action for signal";
constexpr const char* tracerPrefix = "apitrace: ";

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

// The function named on a line of apitrace's backtrace, before the file:
// "build/tavrilon: drawPoints+0x182f: " gives "drawPoints".
std::string apitraceFunction(const std::string& beforePath)
{
    std::string text = beforePath;
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
        text.pop_back();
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

} // namespace

const char* sourceDirectory()
{
    return TAVRILON_SOURCE_DIR;
}

std::vector<SourceFrame> framesInSource(const std::string& backtrace, const std::string& sourceDir)
{
    std::vector<SourceFrame> frames;
    std::istringstream lines(backtrace);
    std::string line;
    std::string previous;
    const std::string root = sourceDir + "/";
    while (std::getline(lines, line)) {
        // The last mention: the program itself may be built inside the tree.
        const auto at = line.rfind(root);
        if (at != std::string::npos) {
            const std::string place = line.substr(at + root.size()); // "scene/gallery.cpp:98"
            const auto colon = place.find(':');
            const int number = colon == std::string::npos ? 0 : std::atoi(&place[colon + 1]);
            if (number > 0) {
                // eu-stack puts the file on a line of its own under the frame's function.
                const bool own = line.find_first_not_of(' ') == at;
                frames.push_back({readableName(own ? euStackFunction(previous)
                                                   : apitraceFunction(line.substr(0, at))),
                                  place.substr(0, colon), number});
            }
        }
        previous = line;
    }
    return frames;
}

std::string describeFrames(const std::vector<SourceFrame>& frames, const std::string& indent)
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
    DemoOptions options;
    // The first thread only (the main thread, where the program draws), inlined functions as
    // frames of their own, and each frame's source line.
    options.arguments = {"-1", "-i", "-s", "-p", std::to_string(pid)};
    DemoProcess stack("eu-stack", options);
    const auto ended = stack.waitForExit(stackReadingPatience);
    if (!ended) {
        stack.kill();
        return {{}, "eu-stack did not read its stack in time"};
    }
    if (ended->exited && ended->status == 127) {
        return {{}, "eu-stack, from Debian's elfutils, is not installed to read its stack"};
    }
    Whereabouts where{framesInSource(stack.standardOutput()), {}};
    if (where.frames.empty()) {
        where.unknownBecause =
            ended->exited && ended->status == 0
                ? "none of its stack's frames lies in this source tree (built without debug "
                  "information?)"
                : "eu-stack could not read its stack: " + stack.standardError();
    }
    return where;
}

std::string describe(const Whereabouts& where, const std::string& indent)
{
    return where.frames.empty() ? indent + "where it was is not known: " + where.unknownBecause
                                : describeFrames(where.frames, indent);
}

std::string signalName(int signal)
{
    struct Known {
        int number;
        const char* name;
        const char* meaning;
    };
    static const Known known[] = {
        {SIGSEGV, "SIGSEGV", "a read or write of memory the program may not touch: a bad pointer"},
        {SIGBUS, "SIGBUS", "an access to memory that is not there as addressed"},
        {SIGFPE, "SIGFPE", "an arithmetic fault, such as an integer division by zero"},
        {SIGILL, "SIGILL", "an instruction the processor does not have"},
        {SIGABRT, "SIGABRT", "abort(): a failed assertion, or a fault the C++ library found"},
        {SIGKILL, "SIGKILL", "killed from outside"},
        {SIGTERM, "SIGTERM", "asked to end from outside"},
        {SIGINT, "SIGINT", "interrupted from outside"},
    };
    for (const Known& each : known) {
        if (each.number == signal) {
            return "signal " + std::to_string(signal) + " (" + each.name + ", " + each.meaning +
                   ")";
        }
    }
    return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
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
    // The signal a tracer caught, if it caught one: it then ends with 128 + the signal.
    int caught = 0;
    if (const auto at = standardError.find(caughtSignal); at != std::string::npos) {
        caught = std::atoi(standardError.c_str() + at + std::strlen(caughtSignal));
    }
    std::string text;
    if (!result.exited) {
        text = "the program was killed by " + signalName(result.status);
    } else if (caught > 0 && result.status == 128 + caught) {
        text = "the program was killed by " + signalName(caught);
    } else {
        text = "the program ended with exit status " + std::to_string(result.status);
    }
    const std::vector<SourceFrame> frames = framesInSource(standardError);
    if (!frames.empty()) {
        text += "\n" + describeFrames(frames, "  ");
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
