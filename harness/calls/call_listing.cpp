// Parsing `apitrace dump` lines into calls, and cutting the calls into frames.
#include "call_listing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace trace {

namespace {

constexpr const char* frameStart = "glClear";
constexpr const char* frameEnd = "glFlush";

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Walks printed text while keeping track of brackets and quoted strings, so that commas,
// parentheses and slashes inside them are not taken for the structure around them.
class Scanner {
public:
    // Takes in one character; true when it stands at the top level (outside every bracket and
    // string) after the brackets it opens or closes have been counted.
    bool topLevelAfter(char c)
    {
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
            return false;
        }
        switch (c) {
        case '"': inString_ = true; return false;
        case '(':
        case '[':
        case '{': ++depth_; return false;
        case ')':
        case ']':
        case '}': --depth_; break;
        default: break;
        }
        return depth_ == 0;
    }
    bool atTopLevel() const { return !inString_ && depth_ == 0; }

private:
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
};

// The position of the parenthesis that closes the one at open, or npos.
std::size_t closingParenthesis(const std::string& text, std::size_t open)
{
    Scanner scanner;
    for (std::size_t i = open; i < text.size(); ++i) {
        const bool topLevel = scanner.topLevelAfter(text[i]);
        if (topLevel && text[i] == ')') {
            return i;
        }
    }
    return std::string::npos;
}

// The position of a "//" comment outside brackets and strings, or npos.
std::size_t commentStart(const std::string& text)
{
    Scanner scanner;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (scanner.atTopLevel() && text[i] == '/' && text[i + 1] == '/') {
            return i;
        }
        scanner.topLevelAfter(text[i]);
    }
    return std::string::npos;
}

} // namespace

std::vector<std::string> splitTopLevel(const std::string& list)
{
    std::vector<std::string> parts;
    if (trimmed(list).empty()) {
        return parts;
    }
    Scanner scanner;
    std::string part;
    for (const char c : list) {
        if (scanner.atTopLevel() && c == ',') {
            parts.push_back(trimmed(part));
            part.clear();
        } else {
            scanner.topLevelAfter(c);
            part += c;
        }
    }
    parts.push_back(trimmed(part));
    return parts;
}

std::vector<std::string> arrayElements(const std::string& array)
{
    const std::string text = trimmed(array);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        return splitTopLevel(text.substr(1, text.size() - 2));
    }
    return {text};
}

std::optional<double> parseNumber(const std::string& text)
{
    const std::string number = trimmed(text);
    if (number.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) {
        return std::nullopt;
    }
    return value;
}

std::string madeAt(const Call& call)
{
    return call.source.empty() ? std::string() : " from " + call.source;
}

std::optional<Call> parseCall(const std::string& line, std::size_t lineNumber)
{
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#' || text.rfind("//", 0) == 0) {
        return std::nullopt;
    }
    const std::size_t open = text.find('(');
    if (open == std::string::npos || open == 0) {
        return std::nullopt;
    }
    const std::size_t close = closingParenthesis(text, open);
    if (close == std::string::npos) {
        return std::nullopt;
    }

    Call call;
    call.name = trimmed(text.substr(0, open));
    call.arguments = splitTopLevel(text.substr(open + 1, close - open - 1));
    std::string rest = text.substr(close + 1);
    const std::size_t comment = commentStart(rest);
    rest = trimmed(rest.substr(0, comment));
    if (rest.rfind('=', 0) == 0) {
        call.result = trimmed(rest.substr(1));
    }
    // The call as the program made it: apitrace's own note after it ("// incomplete") is not.
    call.text = comment == std::string::npos ? text : trimmed(text.substr(0, close + 1 + comment));
    if (comment != std::string::npos) {
        call.note = trimmed(text.substr(close + 1 + comment + 2));
    }
    call.line = lineNumber;
    return call;
}

std::vector<Call> parseListing(const std::string& listing)
{
    std::vector<Call> calls;
    std::istringstream lines(listing);
    std::string line;
    std::size_t lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (auto call = parseCall(line, lineNumber)) {
            calls.push_back(std::move(*call));
        }
    }
    return calls;
}

std::vector<Call> parseTracedListing(const std::string& dump, const std::string& sourceDir)
{
    const std::string root = sourceDir + "/";
    std::vector<Call> calls;
    std::istringstream lines(dump);
    std::string line;
    std::size_t lineNumber = 0;
    bool sourceFound = true; // whether the last call has its source already
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0) {
            const std::size_t space = line.find(' ');
            if (auto call = parseCall(line.substr(space + 1), lineNumber)) {
                call->number = std::atol(line.c_str());
                calls.push_back(std::move(*call));
                sourceFound = false;
            }
            continue;
        }
        // A frame of the last call's backtrace: the last mention of the tree counts, since the
        // program itself may be built inside it.
        const bool calledFromFound = calls.empty() || !calls.back().calledFrom.empty();
        const std::size_t at = (sourceFound && calledFromFound) || calls.empty() ? std::string::npos
                                                                                 : line.rfind(root);
        if (at != std::string::npos) {
            const std::string place = line.substr(at + root.size()); // "scene/gallery.cpp:27"
            const std::size_t colon = place.rfind(':');
            const std::string source =
                colon == std::string::npos
                    ? place
                    : place.substr(0, colon) + " line " + place.substr(colon + 1);
            if (sourceFound) {
                calls.back().calledFrom = source;
            } else {
                calls.back().source = source;
                // "/src/build/tavrilon: drawLetterE()+0x4f: /src/...": the function named.
                const std::size_t name = line.find(": ");
                const std::size_t offset = line.find("+0x", name);
                if (name != std::string::npos && offset != std::string::npos) {
                    calls.back().function = line.substr(name + 2, offset - name - 2);
                }
            }
            sourceFound = true;
        }
    }
    return calls;
}

Frames splitFrames(const std::vector<Call>& calls)
{
    Frames result;
    const bool cleared = std::any_of(calls.begin(), calls.end(),
                                     [](const Call& call) { return call.name == frameStart; });
    if (!cleared) {
        // A program that never clears still flushes its frames: each is cut at its glFlush.
        // What comes before the first flush holds the program's start-up as well as its first
        // frame, and cannot be told apart: it is left outside the frames.
        result.firstNumber = 2;
        std::vector<Call> frame;
        bool started = false;
        for (const Call& call : calls) {
            // The window system's calls and apitrace's own ("// fake") begin no frame.
            const bool notTheFrames = call.name.rfind("glX", 0) == 0 || call.note == "fake";
            if (!started || (frame.empty() && notTheFrames)) {
                result.between.push_back(call);
                started = started || call.name == frameEnd;
                continue;
            }
            frame.push_back(call);
            if (call.name == frameEnd) {
                result.frames.push_back(std::move(frame));
                frame.clear();
            }
        }
        result.between.insert(result.between.end(), frame.begin(), frame.end());
        return result;
    }
    std::optional<std::vector<Call>> frame;
    for (const Call& call : calls) {
        if (call.name == frameStart) {
            if (frame) {
                result.frames.push_back(std::move(*frame)); // a frame that was never flushed
            }
            frame.emplace();
        }
        if (!frame) {
            result.between.push_back(call);
            continue;
        }
        frame->push_back(call);
        if (call.name == frameEnd) {
            result.frames.push_back(std::move(*frame));
            frame.reset();
        }
    }
    if (frame) {
        result.frames.push_back(std::move(*frame));
    }
    return result;
}

std::string firstFrameName(const Frames& frames)
{
    return frames.firstNumber == 1 ? "the first frame" : "the second frame";
}

} // namespace trace
