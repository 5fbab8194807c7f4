// Mirroring a source tree, file by file, leaving alone what has not changed.
#include "source_copy.h"

#include <filesystem>
#include <set>

#include "session_files.h"

namespace harness {

namespace {

namespace fs = std::filesystem;

bool isBuildDirectory(const fs::path& path)
{
    return fs::exists(path / "CMakeCache.txt");
}

bool sameContents(const fs::path& one, const fs::path& other)
{
    // The order matters: file_size throws on a missing file, and files of different sizes are told
    // apart without reading either.
    if (!fs::exists(other) || fs::file_size(one) != fs::file_size(other)) {
        return false;
    }
    return readFile(one) == readFile(other);
}

// Copies the directory's files that differ, and removes from the copy what is no longer there.
void mirror(const fs::path& from, const fs::path& to, bool top)
{
    fs::create_directories(to);
    // The names copied at this level; the second loop removes from the copy what is not among
    // them.
    std::set<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        // Only the top level skips these; deeper down they are copied like anything else. A
        // skipped name stays out of kept, so a .git already in the copy is removed below.
        if (top && (name == ".git" || isBuildDirectory(entry.path()))) {
            continue;
        }
        kept.insert(name);
        const fs::path target = to / name;
        // Tested before is_directory, which follows links and would copy the contents of a linked
        // directory instead of the link.
        if (entry.is_symlink()) {
            fs::remove_all(target);
            fs::copy_symlink(entry.path(), target);
        } else if (entry.is_directory()) {
            if (fs::exists(target) && !fs::is_directory(target)) {
                fs::remove(target);
            }
            mirror(entry.path(), target, false);
        } else if (!sameContents(entry.path(), target)) {
            // copy_file without options fails on an existing target, so the old one goes first.
            fs::remove_all(target);
            fs::copy_file(entry.path(), target);
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
        const fs::path name = entry.path().filename();
        // The copy's own build directories are never in kept, so they need this exception to
        // survive.
        if (kept.count(name) == 0 && !(top && isBuildDirectory(entry.path()))) {
            fs::remove_all(entry.path());
        }
    }
}

} // namespace

void mirrorSourceTree(const std::string& from, const std::string& to)
{
    mirror(from, to, true);
}

} // namespace harness
