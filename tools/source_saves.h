// Saves of the program's sources, as the kernel's inotify interface reports them, for the watch
// mode of script/run: whichever way an editor saves a file, and however many files it saves.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/inotify.h>

namespace watch {

// Whether a file of this name, in a directory of sources, is a source of the build: C++ sources
// and headers and CMake files. An editor's own files beside them are not: swap files and lock
// files (".gallery.cpp.swp", ".#gallery.cpp"), backups ("gallery.cpp~"), autosaves
// ("#gallery.cpp#"), vim's probe file ("4913") and the temporary files that an editor writes
// before it renames them over the source (those end in something else).
bool isSourceName(const std::string& name);

// The directories of a source tree that hold the program's sources, watched for saves. Each is
// watched itself, not what lies below it; the tree's root is watched for the files named here.
struct WatchedSources {
    std::vector<std::string> directories; // relative to the root, e.g. "scene"
    std::vector<std::string> rootFiles;   // e.g. "CMakeLists.txt"
    std::string description() const;      // "app/, scene/, cmake/ and CMakeLists.txt"
};

// Notices saves of the watched sources. A save is whatever leaves a new version of a source in
// place: a write in place (IN_CLOSE_WRITE, IN_MODIFY), a new file renamed over the old one
// (IN_MOVED_TO, as vim, gedit and many IDEs save), or a source deleted or renamed away. The
// files saved since the last take() are collected in a set, so that several saved at once
// (an editor's "save all", a git checkout) make one round, not one a file.
class SourceSaves {
public:
    // Starts watching; throws if the kernel refuses (no inotify, or a directory missing).
    SourceSaves(std::string root, WatchedSources sources);
    ~SourceSaves();
    SourceSaves(const SourceSaves&) = delete;
    SourceSaves& operator=(const SourceSaves&) = delete;

    // Waits up to the timeout for the kernel's next events, and collects the saves among them;
    // returns sooner when an event comes or a signal interrupts the wait. True if a save came.
    bool collect(std::chrono::milliseconds timeout);

    // Whether a save has come since the last take(), and when the last one came.
    bool pending() const { return !saved_.empty(); }
    std::chrono::steady_clock::time_point lastSave() const { return lastSave_; }

    // The files saved since the last take(), relative to the root and sorted; empties the set.
    std::vector<std::string> take();

private:
    // Watches each directory again: one that was removed and made anew (a checkout of another
    // branch) has lost its watch. Returns the first that could not be watched, and why, or "".
    std::string addWatches();
    // Reads every event the kernel has queued.
    void read();
    // Collects the save that one event reports, if it reports one.
    void note(const inotify_event& event, const std::string& name);

    std::string root_;
    WatchedSources sources_;
    int inotify_ = -1;
    std::map<int, std::string> watched_; // watch descriptor: the directory, "" for the root
    std::set<std::string> saved_;
    std::chrono::steady_clock::time_point lastSave_;
};

} // namespace watch
