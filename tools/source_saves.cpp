// Reading inotify's events into the set of saved sources.
#include "source_saves.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace watch {

namespace {

// The endings of the files that the build reads from a source directory.
constexpr std::array<const char*, 7> sourceEndings = {".cpp", ".h",   ".hpp",  ".cc",
                                                      ".c",   ".inl", ".cmake"};

// What a save may look like to the kernel; the directory's own removal or renaming too, which
// takes every source in it away.
constexpr std::uint32_t savedMask = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                    IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() > ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string joined(const std::string& directory, const std::string& name)
{
    return directory.empty() ? name : directory + "/" + name;
}

} // namespace

bool isSourceName(const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.front() == '#') {
        return false;
    }
    if (name == "CMakeLists.txt") {
        return true;
    }
    return std::any_of(sourceEndings.begin(), sourceEndings.end(),
                       [&](const char* ending) { return endsWith(name, ending); });
}

std::string WatchedSources::description() const
{
    std::vector<std::string> names;
    for (const std::string& directory : directories) {
        names.push_back(directory + "/");
    }
    names.insert(names.end(), rootFiles.begin(), rootFiles.end());
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

SourceSaves::SourceSaves(std::string root, WatchedSources sources)
    : root_(std::move(root)), sources_(std::move(sources)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (inotify_ < 0) {
        throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
    }
    const std::string refused = addWatches();
    if (!refused.empty()) {
        close(inotify_);
        throw std::runtime_error("cannot watch " + refused);
    }
}

SourceSaves::~SourceSaves()
{
    close(inotify_);
}

std::string SourceSaves::addWatches()
{
    std::vector<std::string> directories = sources_.directories;
    directories.emplace_back(); // the root, for its files
    std::string refused;
    for (const std::string& directory : directories) {
        const std::string path = joined(root_, directory);
        // Watching a directory again gives the descriptor it already has.
        const int descriptor = inotify_add_watch(inotify_, path.c_str(), savedMask);
        if (descriptor >= 0) {
            watched_[descriptor] = directory;
        } else if (refused.empty()) {
            refused = path + ": " + std::strerror(errno);
        }
    }
    return refused;
}

bool SourceSaves::collect(std::chrono::milliseconds timeout)
{
    const auto before = lastSave_;
    pollfd events{inotify_, POLLIN, 0};
    if (poll(&events, 1, static_cast<int>(timeout.count())) > 0) {
        read();
    }
    return lastSave_ != before;
}

void SourceSaves::read()
{
    // Aligned as the events in it are; room for many events of the longest names.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) {
            return; // EAGAIN: nothing more for now
        }
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* nameStart = buffer + at + sizeof event;
            const std::string name(nameStart, strnlen(nameStart, event.len));
            at += static_cast<ssize_t>(sizeof event + event.len);
            note(event, name);
        }
    }
}

void SourceSaves::note(const inotify_event& event, const std::string& name)
{
    const auto now = std::chrono::steady_clock::now();
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        // The kernel lost count: every directory may hold a save.
        for (const std::string& directory : sources_.directories) {
            saved_.insert(directory + "/");
        }
        lastSave_ = now;
        return;
    }
    const auto watch = watched_.find(event.wd);
    if (watch == watched_.end()) {
        return;
    }
    const std::string directory = watch->second;
    if ((event.mask & IN_IGNORED) != 0) {
        watched_.erase(watch); // the directory is gone; take() watches it again
        return;
    }
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        // A source directory taken away takes its sources with it.
        if (!directory.empty()) {
            saved_.insert(directory + "/");
            lastSave_ = now;
        }
        return;
    }
    const bool source = directory.empty()
                            ? std::find(sources_.rootFiles.begin(), sources_.rootFiles.end(),
                                        name) != sources_.rootFiles.end()
                            : isSourceName(name);
    if (source) {
        saved_.insert(joined(directory, name));
        lastSave_ = now;
    }
}

std::vector<std::string> SourceSaves::take()
{
    addWatches();
    std::vector<std::string> files(saved_.begin(), saved_.end());
    saved_.clear();
    return files;
}

} // namespace watch
