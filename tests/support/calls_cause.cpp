// Asking tests/trace/gallery_calls once a run whether the program's calls are the description's.
#include "calls_cause.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "artifact_path.h"
#include "call_listing.h"
#include "demo_process.h"
#include "described_frame.h"
#include "frame.h"
#include "x_window.h"

namespace harness {

namespace {

// What the answer depends on: the program's build, and the frame that the description makes
// (an FNV-1a hash of its calls).
std::string answerKey()
{
    struct stat program = {};
    stat(builtBinary(), &program);
    std::uint64_t hash = 14695981039346656037ULL;
    for (const trace::Call& call : trace::flatten(trace::describedFrame())) {
        for (const char c : call.text + "\n") {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
    }
    std::ostringstream key;
    key << builtBinary() << " " << program.st_mtim.tv_sec << "." << program.st_mtim.tv_nsec << " "
        << program.st_size << " " << std::hex << hash;
    return key.str();
}

struct Answer {
    int status = 2; // gallery_calls's: 0 the same calls, 1 departures, 2 not known
    std::vector<std::string> lines;
};

std::optional<Answer> keptAnswer(const std::string& path, const std::string& key)
{
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line) || line != key) {
        return std::nullopt;
    }
    Answer answer;
    file >> answer.status;
    std::getline(file, line);
    while (std::getline(file, line)) {
        answer.lines.push_back(line);
    }
    return answer;
}

Answer askedAnswer()
{
    DemoOptions options;
    options.arguments = {};
    DemoProcess ask(GALLERY_CALLS_TOOL, options);
    Answer answer;
    const auto ended = ask.waitForExit(3 * defaultTimeout);
    if (!ended) {
        ask.kill();
        return answer;
    }
    answer.status = ended->exited ? ended->status : 2;
    std::istringstream lines(ask.standardOutput());
    for (std::string line; std::getline(lines, line);) {
        answer.lines.push_back(line);
    }
    return answer;
}

} // namespace

std::optional<std::string> callsCause()
{
    if (std::strcmp(demoBinary(), builtBinary()) != 0) {
        return std::nullopt;
    }
    static const Answer answer = [] {
        std::string path = artifactPath("gallery-calls");
        path.replace(path.rfind(".png"), std::string::npos, ".txt");
        const std::string key = answerKey();
        // One test of the run asks, the others wait for its answer: many fail at once when the
        // program is wrong, and each asking traces the program (a black window's, or a stuck
        // one's, for seconds).
        const int lock = open((path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock >= 0) {
            flock(lock, LOCK_EX);
        }
        struct Unlock {
            int fd;
            ~Unlock()
            {
                if (fd >= 0) {
                    close(fd); // releases the lock
                }
            }
        } unlock{lock};
        if (const auto kept = keptAnswer(path, key)) {
            return *kept;
        }
        Answer asked = askedAnswer();
        // Written whole under another name first: other tests of the run may read it meanwhile.
        const std::string partial = path + ".partial." + std::to_string(getpid());
        {
            std::ofstream file(partial);
            file << key << "\n" << asked.status << "\n";
            for (const std::string& line : asked.lines) {
                file << line << "\n";
            }
        }
        std::rename(partial.c_str(), path.c_str());
        return asked;
    }();
    if (answer.status != 1 || answer.lines.size() < 2) {
        return std::nullopt;
    }
    const std::size_t more = answer.lines.size() - 2;
    return "the program's GL calls are not the gallery's description's, so neither is its "
           "picture: " +
           answer.lines.front() +
           (more > 0 ? " (and " + std::to_string(more) + " more)" : std::string()) + "; " +
           answer.lines.back() +
           " (IdleTrace.FirstFrameIsExactlyTheExpectedCallSequence gives every departure)";
}

} // namespace harness
