// Starting a child process, capturing its output and collecting its exit status.
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "problems.h"
#include "process_table.h"
#include "signal_name.h"
#include "tied_fork.h"
#include "waits.h"

namespace harness {

namespace {

constexpr std::chrono::milliseconds reapPollInterval{5};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The last part of a path: the name a program is known by.
std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

ExitResult decode(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        return {true, WEXITSTATUS(waitStatus)};
    }
    return {false, WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : -1};
}

} // namespace

std::string describe(const ExitResult& result)
{
    return result.exited ? "exit status " + std::to_string(result.status)
                         : "killed by " + signalName(result.status);
}

const char* demoBinary()
{
    const char* program = std::getenv("TAVRILON_TEST_PROGRAM");
    return program != nullptr && *program != '\0' ? program : builtBinary();
}

const char* builtBinary()
{
    return TAVRILON_BINARY;
}

ChildProcess::ChildProcess(const ChildOptions& options) : ChildProcess(demoBinary(), options) {}

ChildProcess::ChildProcess(const std::string& program, const ChildOptions& options)
{
    start(program, options);
}

ChildProcess::~ChildProcess()
{
    // A program that ended by itself while the test was looking elsewhere (a crash after the
    // last check, a sanitizer's report) fails the test, even if every check it made passed.
    if (pid_ > 0 && !endNoticed_ && reap(std::chrono::milliseconds{0})) {
        reportProblem("the program ended by itself during the test, with " + describe(*result_) +
                      "; its standard error:\n" + standardError());
    }
    kill();
    if (!outputDirectory_.empty()) {
        unlink((outputDirectory_ + "/stdout").c_str());
        unlink((outputDirectory_ + "/stderr").c_str());
        rmdir(outputDirectory_.c_str());
    }
}

void ChildProcess::start(const std::string& program, const ChildOptions& options)
{
    char directory[] = "/tmp/tavrilon-run-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    outputDirectory_ = directory;
    name_ = baseName(program);
    if (!options.wrapper.empty()) {
        name_ += " (run by " + baseName(options.wrapper.front()) + ")";
    }
    const std::string stdoutPath = outputDirectory_ + "/stdout";
    const std::string stderrPath = outputDirectory_ + "/stderr";

    program_ = program;
    wrapped_ = !options.wrapper.empty();
    std::vector<std::string> command = options.wrapper;
    command.push_back(program);
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ChildEnvironment environment;
    for (const auto& [name, value] : options.environment) {
        environment.set(name, value);
    }
    if (options.display) {
        environment.set("DISPLAY", *options.display);
    }
    char* const* const environmentPointers = environment.pointers();

    pid_ = forkTiedToParent(SIGKILL);
    if (pid_ == 0) {
        setpgid(0, 0);
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || output < 0 || error < 0) {
            _exit(127); // as when the program cannot be started
        }
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        execvpe(argv[0], argv.data(), environmentPointers);
        _exit(127);
    }
    // Here as well as in the child, so that the group exists whichever runs first.
    setpgid(pid_, pid_);
}

pid_t ChildProcess::programPid() const
{
    if (!wrapped_ || pid_ <= 0) {
        return pid_;
    }
    if (programPid_ > 0) {
        return programPid_;
    }
    // The wrapper's child: the process whose parent is the wrapper.
    const std::vector<ProcessEntry> children = childrenOf(pid_);
    programPid_ = children.empty() ? -1 : children.front().pid;
    return programPid_;
}

std::chrono::milliseconds ChildProcess::processorTime() const
{
    const pid_t program = programPid();
    if (program <= 0) {
        return std::chrono::milliseconds{0};
    }
    // The main thread's, where a GLUT program draws (and Mesa's llvmpipe compiles its shaders),
    // not its rasteriser threads'.
    const std::optional<ProcessEntry> mainThread = readThread(program, program);
    return mainThread ? mainThread->processorTime : std::chrono::milliseconds{0};
}

std::optional<ExitResult> ChildProcess::waitForExitWithin(std::chrono::milliseconds work,
                                                          std::chrono::milliseconds timeout)
{
    // One wait, named for its whole length; the short reaps that make it up are not waits of
    // their own.
    const Wait wait(name_ + " to end", timeout);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::chrono::milliseconds before = processorTime();
    for (;;) {
        if (auto result = reap(reapPollInterval)) {
            endNoticed_ = true;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            wait.ranOut();
            return std::nullopt;
        }
        if (processorTime() - before >= work) {
            return std::nullopt;
        }
    }
}

bool ChildProcess::running()
{
    const bool alive = !reap(std::chrono::milliseconds{0});
    endNoticed_ = endNoticed_ || !alive;
    return alive;
}

std::optional<ExitResult> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const Wait wait(name_ + " to end", timeout);
    std::optional<ExitResult> result = reap(timeout);
    if (!result && timeout.count() > 0) {
        wait.ranOut();
    }
    endNoticed_ = endNoticed_ || result.has_value();
    return result;
}

std::optional<ExitResult> ChildProcess::reap(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!result_) {
        int waitStatus = 0;
        const pid_t reaped = waitpid(pid_, &waitStatus, WNOHANG);
        if (reaped == pid_) {
            result_ = decode(waitStatus);
        } else if (reaped < 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(reapPollInterval);
        }
    }
    return result_;
}

void ChildProcess::kill()
{
    if (pid_ > 0 && !reap(std::chrono::milliseconds{0})) {
        ::kill(-pid_, SIGKILL);
        int waitStatus = 0;
        waitpid(pid_, &waitStatus, 0);
        result_ = decode(waitStatus);
    }
    // Ended on purpose: the destructor has nothing more to report.
    endNoticed_ = true;
}

std::string ChildProcess::standardOutput() const
{
    return readFile(outputDirectory_ + "/stdout");
}

std::string ChildProcess::standardError() const
{
    return readFile(outputDirectory_ + "/stderr");
}

} // namespace harness
