// The tests' private mutter on its own: it opens an X display that takes the clients that show
// its key, and leaves nothing running and no runtime directory behind, whether it is stopped or
// the test binary that started it is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "mutter_server.h"
#include "process_table.h"
#include "time_limits.h"

namespace {

// Whether an X client that shows the key in the authority file can connect to the display.
bool takesClients(const std::string& display, const std::string& authority)
{
    setenv("XAUTHORITY", authority.c_str(), 1);
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

// The command lines of the processes that name the directory (mutter's command and Xwayland's
// authority file are in it), one a line.
std::string processesNaming(const std::string& directory)
{
    std::string found;
    for (const harness::ProcessEntry& process : harness::processes()) {
        if (process.commandLine.find(directory) != std::string::npos) {
            found += std::to_string(process.pid) + ": " + process.commandLine + "\n";
        }
    }
    return found;
}

// Waits until the directory is gone and no process names it; what is left, if anything.
std::string leftAfterTheSession(const std::string& directory)
{
    const auto deadline = std::chrono::steady_clock::now() + harness::mutterTestEndLimit;
    for (;;) {
        std::string left;
        if (std::filesystem::exists(directory)) {
            left += "the runtime directory " + directory + "\n";
        }
        left += processesNaming(directory);
        if (left.empty() || std::chrono::steady_clock::now() >= deadline) {
            return left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(MutterServer, OpensADisplayForClientsWithItsKeyAndLeavesNothingWhenStopped)
{
    std::string runtimeDirectory;
    {
        harness::MutterServer server;
        runtimeDirectory = std::filesystem::path(server.authorityFile()).parent_path();
        ASSERT_FALSE(runtimeDirectory.empty()) << "mutter named no authority file";
        EXPECT_TRUE(takesClients(server.displayName(), server.authorityFile()))
            << "mutter's Xwayland " << server.displayName() << " took no client";
        EXPECT_EQ(server.failure(), "");
        EXPECT_NE(processesNaming(runtimeDirectory), "") << "mutter is not running";
    }
    EXPECT_EQ(leftAfterTheSession(runtimeDirectory), "");
}

// A test binary may be killed (a ctest timeout, kill -9): its mutter, Xwayland and session bus go
// with it all the same.
TEST(MutterServer, LeavesNothingWhenItsTestBinaryIsKilled)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The killed test binary: starts mutter, says where its runtime directory is, and waits.
        close(report[0]);
        try {
            harness::MutterServer server;
            const std::string directory =
                std::filesystem::path(server.authorityFile()).parent_path().string() + "\n";
            if (write(report[1], directory.data(), directory.size()) < 0) {
                _exit(1);
            }
            pause();
        } catch (const std::exception& error) {
            const std::string said = std::string("failed: ") + error.what();
            [[maybe_unused]] const auto ignored = write(report[1], said.data(), said.size());
        }
        _exit(1);
    }
    close(report[1]);
    std::string said;
    pollfd readable{report[0], POLLIN, 0};
    const int startLimitMs = static_cast<int>(harness::mutterTestStartLimit.count());
    while (said.find('\n') == std::string::npos && poll(&readable, 1, startLimitMs) > 0) {
        char buffer[256];
        const ssize_t count = read(report[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        said.append(buffer, static_cast<size_t>(count));
    }
    close(report[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_NE(said.find('\n'), std::string::npos) << "mutter did not start: " << said;
    const std::string runtimeDirectory = said.substr(0, said.find('\n'));
    EXPECT_EQ(leftAfterTheSession(runtimeDirectory), "");
}

} // namespace
