// The watch mode of script/run (tools/watch), on a copy of the tree, with the real program in the
// test's own X server: a saved change shows in the window (pixels read back) in place of the old
// program, in the old window's place, which is said in words once it is up; every way an editor
// saves is seen; a build error prints the compiler's message and none of make's lines, removes the
// last difference picture and leaves the last good window up; reverting brings the gallery back;
// several files saved at once make one round and files that are not the program's sources make
// none; a crash is reported, the program never said to be in the window, and the watch goes on;
// Ctrl-C ends everything it started, with status 0. Without a
// display, each round saves the drawn picture and the difference picture and says where, and a
// round whose build fails removes them and says so.
//
// One watch serves every case, in the order they are written (the last one ends it): its first
// build, of the program and of the learner's command in build-compare/, takes longest. Each case
// starts from the gallery in the window and the watch waiting for a save; what an earlier case
// left changed is saved back first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "child_process.h"
#include "expected_picture.h"
#include "image.h"
#include "picture_difference.h"
#include "pixel_probe.h"
#include "probe.h"
#include "process_table.h"
#include "scene_mapping.h"
#include "source_copy.h"
#include "time_limits.h"
#include "time_scale.h"
#include "x_server.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* sourceDir = TAVRILON_SOURCE_DIR;
constexpr const char* treeDir = WATCH_TEST_TREE;

constexpr std::chrono::milliseconds pollInterval = 50ms;
// Processor time after which a program that never finishes its first frame is taken to be in
// its endless loop, past every call it makes to the X server.
constexpr std::chrono::milliseconds spinning = 500ms;

// The window's place as the watch is started with it, and where the test moves it to.
constexpr int startX = 37;
constexpr int startY = 53;
constexpr int movedX = 71;
constexpr int movedY = 29;

// Marks every process that the watch starts, and whatever they start: they inherit it.
constexpr const char* markVariable = "TAVRILON_WATCH_TEST_RUN";

// The watch's own lines that the cases read.
const std::regex roundStart(R"(^watch: .* saved: building$)");
constexpr const char* roundEnd = "watch: waiting for the next save";

// The vertex that the cases move: the triangle's apex, from (0.35, 0.6) down to (0.35, 0.45).
constexpr const char* apexLine = "glVertex3f(0.35f, 0.6f, 0.0f);";
constexpr const char* movedApexLine = "glVertex3f(0.35f, 0.45f, 0.0f);";
// A point that the moved apex brings into the triangle, and that nothing else draws: a pixel
// well inside the new tip, 0.07 above the new apex, 0.08 below the old one.
constexpr double tipX = 0.35;
constexpr double tipY = 0.52;

// What the watch says once the new program's window is up where the last one was, and when a
// failed build leaves no picture of this change.
constexpr const char* newProgramShown =
    "watch: the new program is in the window, where the last one was\n";
constexpr const char* stalePictureRemoved =
    "watch: build-compare/difference.png is removed: it showed the program before this change\n";

// The statement that a case breaks, and the one it adds to crash the program.
constexpr const char* pointsBegin = "    glBegin(GL_POINTS);";
constexpr const char* crashLine = "    *reinterpret_cast<volatile int*>(16) = 0; // a crash";
constexpr const char* hangLine = "    for (volatile int spin = 0; spin == 0;) { } // a hang";

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// How an editor saves a file.
struct SaveStyle {
    std::string name;
    std::function<void(const fs::path&, const std::string&)> save;
};

// Writes the file where it is: nano, VS Code, vim with backupcopy=yes.
void saveInPlace(const fs::path& file, const std::string& text)
{
    writeFile(file, text);
}

// Writes a new file beside it and renames it over the old one, as gedit and many IDEs do.
void saveRenamedOver(const fs::path& file, const std::string& text)
{
    const fs::path written = file.parent_path() / ("." + file.filename().string() + ".tmp");
    writeFile(written, text);
    fs::rename(written, file);
}

// Renames the old file to a backup, writes the file anew and deletes the backup, as vim and
// emacs do by default.
void saveAsVimDoes(const fs::path& file, const std::string& text)
{
    const fs::path backup = file.string() + "~";
    fs::rename(file, backup);
    writeFile(file, text);
    fs::remove(backup);
}

const std::vector<SaveStyle> saveStyles = {
    {"in place", saveInPlace},
    {"renamed over", saveRenamedOver},
    {"as vim does", saveAsVimDoes},
};

// Text with one occurrence of a line replaced; fails the test if it is not there.
std::string replaced(const std::string& text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the copy's source";
    if (at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The line of the text (counted from 1) that holds the string.
int lineOf(const std::string& text, const std::string& what)
{
    const auto at = text.find(what);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(
                         std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// The processes whose environment holds the variable with this value.
std::vector<pid_t> processesMarked(const std::string& variable, const std::string& value)
{
    std::vector<pid_t> marked;
    for (const pid_t pid : harness::processIds()) {
        if (harness::hasVariable(pid, variable + "=" + value)) {
            marked.push_back(pid);
        }
    }
    return marked;
}

// The copy of the tree for the watch to build and the cases to edit, made once for the whole
// run, by whichever case comes first. A build-compare/ left there by an earlier run is kept.
const fs::path& preparedTree()
{
    static const fs::path tree = [] {
        harness::mirrorSourceTree(sourceDir, treeDir);
        return fs::path(treeDir);
    }();
    return tree;
}

// The processes still running with the mark, once those that are ending have had until the
// limit, one a line with its command line; empty when there are none.
std::string stillRunning(const std::string& mark, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<pid_t> left = processesMarked(markVariable, mark);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval);
        left = processesMarked(markVariable, mark);
    }
    std::string named;
    for (const pid_t pid : left) {
        const std::optional<harness::ProcessEntry> process = harness::readProcess(pid);
        named += "\n  " + std::to_string(pid) + " " + (process ? process->commandLine : "");
    }
    return named;
}

// One run of script/run --watch in the copy of the tree, with the test's X connection. Each
// run marks what it starts with a mark of its own.
class Session {
public:
    // On the test's X server, or with no display at all when noDisplay is set.
    explicit Session(bool noDisplay, const std::vector<std::string>& toolkitOptions = {})
        : tree_(preparedTree()), mark_(std::to_string(getpid()) + "." + std::to_string(++runs))
    {
        gallery_ = tree_ / "scene" / "gallery.cpp";
        original_ = readFile(sourceDir / fs::path("scene") / "gallery.cpp");
        if (readFile(gallery_) != original_) {
            writeFile(gallery_, original_); // as an earlier run's last case left it
        }
        setenv(markVariable, mark_.c_str(), 1);
        harness::ChildOptions options;
        options.arguments = {"--watch"};
        options.arguments.insert(options.arguments.end(), toolkitOptions.begin(),
                                 toolkitOptions.end());
        if (noDisplay) {
            options.display = "";
        }
        watch_ =
            std::make_unique<harness::ChildProcess>((tree_ / "script" / "run").string(), options);
        unsetenv(markVariable);
    }

    ~Session()
    {
        // Whatever a failed case left running.
        watch_->kill();
        for (const pid_t pid : processesMarked(markVariable, mark_)) {
            kill(pid, SIGKILL);
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    harness::XConnection x;

    const fs::path& tree() const { return tree_; }
    const fs::path& gallery() const { return gallery_; }
    const std::string& original() const { return original_; }
    harness::ChildProcess& watch() { return *watch_; }
    const std::string& mark() const { return mark_; }

    std::string output() const { return watch_->standardOutput(); }

    // The rounds of the watch's output: each from the line that starts it (the first from the
    // start) to the next one.
    std::vector<std::string> rounds() const
    {
        std::vector<std::string> rounds(1);
        std::istringstream lines(output());
        std::string line;
        while (std::getline(lines, line)) {
            if (std::regex_match(line, roundStart)) {
                rounds.emplace_back();
            }
            rounds.back() += line + "\n";
        }
        return rounds;
    }

    // How many rounds have started, the first one at the start included.
    int roundsStarted() const { return static_cast<int>(rounds().size()); }

    // How many rounds have ended.
    int roundsEnded() const
    {
        const std::string text = output();
        int count = 0;
        for (auto at = text.find(roundEnd); at != std::string::npos;
             at = text.find(roundEnd, at + 1)) {
            ++count;
        }
        return count;
    }

    // Waits until the condition holds; fails if the watch ends first or the limit passes.
    ::testing::AssertionResult waitUntil(const std::function<bool()>& condition,
                                         std::chrono::milliseconds limit, const std::string& what)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (!watch_->running()) {
                return ::testing::AssertionFailure()
                       << "the watch ended, with " << harness::describe(*watch_->waitForExit(0ms))
                       << ", before " << what << "; it printed:\n"
                       << output() << watch_->standardError();
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return ::testing::AssertionFailure()
                       << "no " << what << " in " << harness::describeLimit(limit)
                       << "; the watch printed:\n"
                       << output();
            }
            std::this_thread::sleep_for(pollInterval);
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult waitForRoundsEnded(int count, std::chrono::milliseconds limit)
    {
        return waitUntil([&] { return roundsEnded() >= count; }, limit,
                         "end of round " + std::to_string(count));
    }

    // The window with the program's title, and what it shows, once the frame passes the check.
    struct Shown {
        Window window = 0;
        harness::Image frame;
    };
    std::optional<Shown>
    waitForWindowShowing(const std::function<bool(const harness::Image&)>& wanted,
                         std::chrono::milliseconds limit, const std::string& what,
                         harness::Image* lastSeen)
    {
        std::optional<Shown> shown;
        const auto found = waitUntil(
            [&] {
                const std::optional<Window> window = x.findWindow();
                if (!window) {
                    return false;
                }
                const std::optional<harness::Image> frame = x.grab(*window);
                if (!frame) {
                    return false;
                }
                *lastSeen = *frame;
                if (!wanted(*frame)) {
                    return false;
                }
                shown = Shown{*window, *frame};
                return true;
            },
            limit, what);
        if (!found) {
            ADD_FAILURE() << found.message();
        }
        return shown;
    }

    // The processes of this run that run the program given.
    std::vector<pid_t> processesRunning(const fs::path& program) const
    {
        std::vector<pid_t> found;
        for (const pid_t pid : processesMarked(markVariable, mark_)) {
            if (harness::runsProgram(pid, program.string())) {
                found.push_back(pid);
            }
        }
        return found;
    }

    // The processes that run the copy's program on the test's display. The report's own run
    // of it is on an X server of its own.
    std::vector<pid_t> programsOnDisplay() const
    {
        const std::string display = "DISPLAY=" + harness::XServer::shared().displayName();
        std::vector<pid_t> found;
        for (const pid_t pid : processesRunning(tree_ / "build-compare" / "tavrilon")) {
            if (harness::hasVariable(pid, display)) {
                found.push_back(pid);
            }
        }
        return found;
    }

    // What the terminal does on Ctrl-C: SIGINT to the foreground process group. Success when
    // the watch ends with status 0 and leaves nothing of what it started running.
    ::testing::AssertionResult pressCtrlC()
    {
        if (kill(-watch_->pid(), SIGINT) != 0) {
            return ::testing::AssertionFailure() << "SIGINT could not be sent";
        }
        const std::optional<harness::ExitResult> ended =
            watch_->waitForExit(harness::watchEndLimit);
        if (!ended) {
            return ::testing::AssertionFailure() << "the watch did not end on SIGINT";
        }
        if (!ended->exited || ended->status != 0) {
            return ::testing::AssertionFailure()
                   << "the watch ended with " << harness::describe(*ended) << "; it printed:\n"
                   << output() << watch_->standardError();
        }
        const std::string left = stillRunning(mark_, harness::watchEndLimit);
        if (!left.empty()) {
            return ::testing::AssertionFailure() << "still running after the watch ended:" << left;
        }
        return ::testing::AssertionSuccess();
    }

private:
    static inline int runs = 0;

    fs::path tree_;
    fs::path gallery_;
    std::string original_;
    std::string mark_;
    std::unique_ptr<harness::ChildProcess> watch_;
};

bool showsGallery(const harness::Image& frame)
{
    static const expected::Picture picture;
    return frame.whiteCount() > 0 && harness::matchesAll(frame, picture.everyPixel(frame));
}

// The gallery with the triangle's apex moved down: the triangle is the one element that
// differs from the gallery, by pixels lit where the gallery has none (some of them, away from
// the triangle, counted as background), and the new tip is drawn.
bool showsMovedApex(const harness::Image& frame)
{
    static const expected::Picture picture;
    const harness::PictureDifference difference =
        harness::comparePicture(frame, picture.everyPixel(frame));
    bool triangle = false;
    for (const harness::ElementDifference& element : difference.elements) {
        if ((element.element != "triangle" && element.element != "background") ||
            element.darkWhereLit != 0 || element.wrongColour != 0) {
            return false;
        }
        triangle = triangle || element.element == "triangle";
    }
    const scene_mapping::WindowPoint tip = scene_mapping::sceneToWindow(tipX, tipY);
    return triangle && frame.isWhite(static_cast<int>(tip.x), static_cast<int>(tip.y));
}

class Watch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = std::make_unique<Session>(
            false, std::vector<std::string>{"-geometry", "+" + std::to_string(startX) + "+" +
                                                             std::to_string(startY)});
    }
    static void TearDownTestSuite() { session.reset(); }

    // Every case starts from the gallery in the window, with the watch waiting for a save.
    void SetUp() override
    {
        ASSERT_TRUE(session->waitForRoundsEnded(1, harness::watchFirstBuildLimit));
        // The cases change the gallery and look for the change: they need the program as it is
        // to draw the gallery, as the learner's command, which the watch ran on it, says. If it
        // does not, the first case says so once, and the others would only wait to repeat it.
        if (notTheGallery) {
            GTEST_SKIP() << "the program as built is not the gallery: see the first case";
        }
        if (session->rounds().front().find("\nunchanged: ") == std::string::npos) {
            notTheGallery = true;
            FAIL() << "the program as built is not the gallery, by the learner's command's report "
                      "that the watch printed on it, so no change can be seen in the window:\n"
                   << session->rounds().front();
        }
        if (readFile(session->gallery()) != session->original()) {
            // What an earlier case left changed: its save makes a round of its own.
            const int started = session->roundsStarted();
            saveInPlace(session->gallery(), session->original());
            ASSERT_TRUE(session->waitUntil([&] { return session->roundsStarted() > started; },
                                           harness::watchRoundLimit,
                                           "round for the undone change"));
        }
        ASSERT_TRUE(
            session->waitUntil([&] { return session->roundsEnded() == session->roundsStarted(); },
                               harness::watchRoundLimit, "end of the round under way"));
        harness::Image lastSeen;
        ASSERT_TRUE(session->waitForWindowShowing(showsGallery, harness::watchRoundLimit,
                                                  "gallery in the window", &lastSeen))
            << harness::saveForInspection(lastSeen, "start");
    }

    static std::string withMovedApex()
    {
        return replaced(session->original(), apexLine, movedApexLine);
    }

    static std::unique_ptr<Session> session;
    static bool notTheGallery;
};

std::unique_ptr<Session> Watch::session;
bool Watch::notTheGallery = false;

TEST_F(Watch, SavedVertexShowsInTheOldWindowsPlaceAndTheOldProgramIsGone)
{
    const std::vector<pid_t> before = session->programsOnDisplay();
    ASSERT_EQ(before.size(), 1u) << "programs on the display before the change";
    // The learner moves the window: the next one opens where it is now.
    const std::optional<Window> window = session->x.findWindow();
    ASSERT_TRUE(window);
    XMoveWindow(session->x.display(), *window, movedX, movedY);
    XSync(session->x.display(), False);
    ASSERT_TRUE(session->waitUntil(
        [&] {
            const harness::WindowGeometry now = session->x.geometry(*window);
            return now.x == movedX && now.y == movedY;
        },
        harness::watchRoundLimit, "window moved"));

    saveInPlace(session->gallery(), withMovedApex());
    harness::Image lastSeen;
    const auto shown = session->waitForWindowShowing(showsMovedApex, harness::watchRoundLimit,
                                                     "moved apex in the window", &lastSeen);
    ASSERT_TRUE(shown) << harness::saveForInspection(lastSeen, "moved-apex");

    const std::vector<pid_t> after = session->programsOnDisplay();
    EXPECT_EQ(after.size(), 1u) << "programs on the display after the change";
    EXPECT_TRUE(std::find(after.begin(), after.end(), before.front()) == after.end())
        << "the old program, " << before.front() << ", still runs";
    const harness::WindowGeometry place = session->x.geometry(shown->window);
    EXPECT_EQ(place.x, movedX);
    EXPECT_EQ(place.y, movedY);
    // Said once the window is there, and in words: the numbers of a place are nothing to a
    // learner, and one read before the window opened may be no place at all.
    ASSERT_TRUE(session->waitUntil(
        [&] { return session->rounds().back().find(newProgramShown) != std::string::npos; },
        harness::watchRoundLimit, "\"" + std::string(newProgramShown) + "\""));
    EXPECT_EQ(session->output().find(", at +"), std::string::npos) << session->output();
}

TEST_F(Watch, ChangeAndRevertShowHoweverTheEditorSaves)
{
    for (const SaveStyle& style : saveStyles) {
        SCOPED_TRACE("saved " + style.name);
        style.save(session->gallery(), withMovedApex());
        harness::Image lastSeen;
        ASSERT_TRUE(session->waitForWindowShowing(showsMovedApex, harness::watchRoundLimit,
                                                  "moved apex saved " + style.name, &lastSeen))
            << harness::saveForInspection(lastSeen, "moved-apex-" + style.name);

        style.save(session->gallery(), session->original());
        ASSERT_TRUE(session->waitForWindowShowing(
            showsGallery, harness::watchRoundLimit,
            "gallery back after the revert saved " + style.name, &lastSeen))
            << harness::saveForInspection(lastSeen, "reverted-" + style.name);
    }
}

TEST_F(Watch, BuildErrorPrintsTheCompilersMessageAndKeepsTheLastGoodWindow)
{
    const std::vector<pid_t> before = session->programsOnDisplay();
    ASSERT_EQ(before.size(), 1u);
    const int ended = session->roundsEnded();
    // The missing semicolon: the compiler names the line of glBegin(GL_POINTS) or the one
    // before it, where the statement that it cannot end starts.
    const std::string broken = replaced(session->original(), pointsBegin, "    glBegin(GL_POINTS)");
    const int line = lineOf(broken, "    glBegin(GL_POINTS)");
    saveAsVimDoes(session->gallery(), broken);
    ASSERT_TRUE(session->waitForRoundsEnded(ended + 1, harness::watchRoundLimit));

    const std::string round = session->rounds().back();
    const std::regex located("(^|\\n)scene/gallery\\.cpp:(" + std::to_string(line) + "|" +
                             std::to_string(line + 1) + "):[0-9]+: error: ");
    EXPECT_TRUE(std::regex_search(round, located))
        << "no compiler error at scene/gallery.cpp line " << line << " or " << line + 1
        << " starting a line of the round:\n"
        << round;
    EXPECT_NE(round.find("the build failed"), std::string::npos) << round;
    // The compiler's message is the whole of it: none of make's lines, which only say again that
    // it failed, and no progress.
    const std::regex buildsOwn(R"((^|\n)(g?make(\[[0-9]+\])?: |\[ *[0-9]+%\] ))");
    EXPECT_FALSE(std::regex_search(round, buildsOwn)) << "a line of make's own:\n" << round;
    // The last round's difference picture is not this change's.
    EXPECT_FALSE(fs::exists(session->tree() / "build-compare" / "difference.png"));
    EXPECT_NE(round.find(stalePictureRemoved), std::string::npos) << round;

    EXPECT_EQ(session->programsOnDisplay(), before) << "the last good program should still run";
    harness::Image lastSeen;
    EXPECT_TRUE(session->waitForWindowShowing(showsGallery, harness::watchRoundLimit,
                                              "the last good picture", &lastSeen))
        << harness::saveForInspection(lastSeen, "kept");
}

TEST_F(Watch, SeveralFilesSavedAtOnceMakeOneRound)
{
    const int ended = session->roundsEnded();
    const fs::path main = session->tree() / "app" / "main.cpp";
    // Saved while the watch cannot look, so that both saves wait for it together, as a "save
    // all" does when its writes come faster than the watch's pause after a save.
    ASSERT_EQ(kill(session->watch().pid(), SIGSTOP), 0);
    saveInPlace(main, readFile(main));
    saveInPlace(session->gallery(), withMovedApex());
    ASSERT_EQ(kill(session->watch().pid(), SIGCONT), 0);
    harness::Image lastSeen;
    ASSERT_TRUE(session->waitForWindowShowing(showsMovedApex, harness::watchRoundLimit,
                                              "both saves built", &lastSeen))
        << harness::saveForInspection(lastSeen, "both");
    ASSERT_TRUE(session->waitForRoundsEnded(ended + 1, harness::watchRoundLimit));
    // A round for each file would have come before the next save's.
    saveInPlace(session->gallery(), session->original());
    ASSERT_TRUE(session->waitForRoundsEnded(ended + 2, harness::watchRoundLimit));

    const std::vector<std::string> rounds = session->rounds();
    ASSERT_GE(rounds.size(), 2u);
    EXPECT_EQ(session->roundsEnded(), ended + 2) << session->output();
    EXPECT_TRUE(startsWith(rounds[rounds.size() - 2],
                           "watch: app/main.cpp and scene/gallery.cpp saved: building\n"))
        << rounds[rounds.size() - 2];
}

TEST_F(Watch, FilesThatAreNotTheProgramsSourcesStartNothing)
{
    const int ended = session->roundsEnded();
    const fs::path tree = session->tree();
    // Other parts of the tree, the build directory, and an editor's own files beside a source.
    const std::vector<fs::path> others = {tree / "docs" / "tour.md",
                                          tree / "README.md",
                                          tree / "harness" / "frame.cpp",
                                          tree / "build-compare" / "notes.cpp",
                                          tree / "scene" / ".gallery.cpp.swp",
                                          tree / "scene" / "gallery.cpp~",
                                          tree / "scene" / "4913",
                                          tree / "scene" / "#gallery.cpp#",
                                          tree / "scene" / ".#gallery.cpp",
                                          tree / "scene" / "notes.txt"};
    for (const fs::path& other : others) {
        const bool existed = fs::exists(other);
        saveInPlace(other, existed ? readFile(other) : std::string("scratch\n"));
        if (!existed) {
            fs::remove(other);
        }
    }
    // The next round must be this save's alone.
    saveInPlace(session->gallery(), withMovedApex());
    ASSERT_TRUE(session->waitForRoundsEnded(ended + 1, harness::watchRoundLimit));
    const std::vector<std::string> rounds = session->rounds();
    EXPECT_TRUE(startsWith(rounds.back(), "watch: scene/gallery.cpp saved: building\n"))
        << rounds.back();
    EXPECT_EQ(session->roundsEnded(), ended + 1) << session->output();
}

TEST_F(Watch, CrashIsReportedWithItsLineAndTheWatchGoesOn)
{
    const int ended = session->roundsEnded();
    const std::string crashing =
        replaced(session->original(), pointsBegin, std::string(crashLine) + "\n" + pointsBegin);
    const int line = lineOf(crashing, crashLine);
    saveInPlace(session->gallery(), crashing);
    // The signal by its number (the harness adds its name and what it means).
    const std::string crashed =
        "the new program ended by itself (killed by signal " + std::to_string(SIGSEGV) + " ";
    ASSERT_TRUE(
        session->waitUntil([&] { return session->output().find(crashed) != std::string::npos; },
                           harness::watchRoundLimit, "\"" + crashed + "\""));
    EXPECT_TRUE(session->programsOnDisplay().empty());
    ASSERT_TRUE(session->waitForRoundsEnded(ended + 1, harness::watchRoundLimit));
    // The learner's command names the line, however it words the rest.
    const std::string round = session->rounds().back();
    // A program that died in its first frame was never in the window.
    EXPECT_EQ(round.find("is in the window"), std::string::npos) << round;
    const std::regex crashPlace("scene/gallery\\.cpp(:| line )" + std::to_string(line) + "\\b");
    EXPECT_TRUE(std::regex_search(round, crashPlace))
        << "the report names no scene/gallery.cpp line " << line << ":\n"
        << round;

    saveInPlace(session->gallery(), session->original());
    harness::Image lastSeen;
    EXPECT_TRUE(session->waitForWindowShowing(showsGallery, harness::watchRoundLimit,
                                              "gallery after the crash", &lastSeen))
        << harness::saveForInspection(lastSeen, "after-crash");
}

// Last of the cases with a display: it ends the watch, halfway through a report where it can.
TEST_F(Watch, CtrlCEndsTheProgramAndTheWatchWithStatusZeroAndLeavesNothing)
{
    // A program that never finishes its first frame: its report takes longest, and while it runs
    // the report's X server, its traced program and the program in the window are all up.
    const std::string hanging =
        replaced(session->original(), pointsBegin, std::string(hangLine) + "\n" + pointsBegin);
    const int ended = session->roundsEnded();
    saveInPlace(session->gallery(), hanging);
    // The report's run of the program, in the report's own X server, is what it waits on: once
    // that run is spinning in its endless loop, it ends only if the watch ends it.
    const fs::path program = session->tree() / "build-compare" / "tavrilon";
    ASSERT_TRUE(session->waitUntil(
        [&] {
            if (session->roundsEnded() > ended) {
                return true; // the report was quicker: Ctrl-C meets the watch waiting
            }
            const std::vector<pid_t> shown = session->programsOnDisplay();
            for (const pid_t pid : session->processesRunning(program)) {
                const std::optional<harness::ProcessEntry> process = harness::readProcess(pid);
                if (std::find(shown.begin(), shown.end(), pid) == shown.end() && process &&
                    process->processorTime >= spinning) {
                    return true;
                }
            }
            return false;
        },
        harness::watchRoundLimit, "report under way"));

    EXPECT_TRUE(session->pressCtrlC());
    // The server takes an ended program's window away as soon as it notices that it has gone.
    const auto deadline = std::chrono::steady_clock::now() + harness::watchEndLimit;
    std::optional<Window> window = session->x.findWindow();
    while (window && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval);
        window = session->x.findWindow();
    }
    EXPECT_FALSE(window) << "a window of the program is still there";
}

// With no display, each round draws the program in a private X server and saves the drawn
// picture and the difference picture where it says.
TEST(WatchWithoutDisplay, EachRoundSavesTheScreenshotAndTheDifferenceAndSaysWhere)
{
    Session session(true);
    const fs::path build = session.tree() / "build-compare";
    const fs::path screenshot = build / "screenshot.png";
    const fs::path difference = build / "difference.png";
    const auto savedBoth = [&](const std::string& round) {
        return round.find("build-compare/difference.png") != std::string::npos &&
               round.find("build-compare/screenshot.png") != std::string::npos;
    };

    ASSERT_TRUE(session.waitForRoundsEnded(1, harness::watchFirstBuildLimit));
    EXPECT_TRUE(savedBoth(session.rounds().back())) << session.output();
    std::optional<harness::Image> drawn = harness::readPng(screenshot);
    ASSERT_TRUE(drawn) << "no picture in " << screenshot;
    EXPECT_TRUE(showsGallery(*drawn)) << harness::saveForInspection(*drawn, "screenshot");
    EXPECT_TRUE(fs::exists(difference));

    saveInPlace(session.gallery(), replaced(session.original(), apexLine, movedApexLine));
    ASSERT_TRUE(session.waitForRoundsEnded(2, harness::watchRoundLimit));
    EXPECT_TRUE(savedBoth(session.rounds().back())) << session.output();
    drawn = harness::readPng(screenshot);
    ASSERT_TRUE(drawn) << "no picture in " << screenshot;
    EXPECT_TRUE(showsMovedApex(*drawn)) << harness::saveForInspection(*drawn, "screenshot");

    // A change that does not build leaves no picture of an earlier one, and says so.
    saveInPlace(session.gallery(),
                replaced(session.original(), pointsBegin, "    glBegin(GL_POINTS)"));
    ASSERT_TRUE(session.waitForRoundsEnded(3, harness::watchRoundLimit));
    const std::string failed = session.rounds().back();
    EXPECT_FALSE(fs::exists(screenshot));
    EXPECT_FALSE(fs::exists(difference));
    EXPECT_NE(failed.find(stalePictureRemoved), std::string::npos) << failed;
    EXPECT_NE(failed.find("watch: build-compare/screenshot.png is removed: it showed the program "
                          "before this change\n"),
              std::string::npos)
        << failed;

    EXPECT_TRUE(session.pressCtrlC());
}

TEST(WatchWithoutDisplay, WithStepsEachRoundStepsTheFirstFrameAndSaysWhere)
{
    Session session(true, {"--steps"});
    const fs::path steps = session.tree() / "build-compare" / "steps";
    const std::string saidWhere =
        "watch: the first frame a step at a time: build-compare/steps/ (step-NNN.png, "
        "batch-NN.png; steps.txt says each step)\n";

    ASSERT_TRUE(session.waitForRoundsEnded(1, harness::watchFirstBuildLimit));
    EXPECT_NE(session.rounds().back().find(saidWhere), std::string::npos) << session.output();
    EXPECT_TRUE(fs::exists(steps / "steps.txt"));
    EXPECT_TRUE(fs::exists(steps / "step-001.png"));

    // A change that does not build leaves no steps of an earlier one, and says so.
    saveInPlace(session.gallery(),
                replaced(session.original(), pointsBegin, "    glBegin(GL_POINTS)"));
    ASSERT_TRUE(session.waitForRoundsEnded(2, harness::watchRoundLimit));
    EXPECT_FALSE(fs::exists(steps));
    EXPECT_NE(session.rounds().back().find("watch: build-compare/steps is removed: it showed the "
                                           "program before this change\n"),
              std::string::npos)
        << session.rounds().back();

    EXPECT_TRUE(session.pressCtrlC());
}

} // namespace
