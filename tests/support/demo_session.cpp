// Starting a window test: the program's window, its first picture, its keys.
#include "demo_session.h"

namespace window_tests {

namespace {

// The run of a program with the options' arguments, display and environment.
harness::RunPlan sessionPlan(const std::string& program, const harness::ChildOptions& options)
{
    harness::RunPlan plan;
    plan.program = program;
    plan.arguments = options.arguments;
    plan.display = options.display;
    plan.environment = options.environment;
    return plan;
}

} // namespace

DemoSession::DemoSession(const harness::ChildOptions& options)
    : DemoSession(harness::demoBinary(), options)
{
}

// Members are built in the order the class declares them, so x is ready when run takes it, and
// demo is bound to run.program() only after run exists. Keep that order in the class.
DemoSession::DemoSession(const std::string& program, const harness::ChildOptions& options)
    : run(x, sessionPlan(program, options))
{
}

void DemoSession::findWindow()
{
    const auto found = run.waitForWindow();
    ASSERT_TRUE(found) << "no window titled \"" << harness::demoTitle
                       << "\" was shown: " << run.seen().windowMissing;
    // Reached only when a window was found, because a failed ASSERT returns from this function.
    // After a failure on the first call, window is still 0.
    window = *found;
}

void DemoSession::waitUntilDrawn()
{
    // A fatal failure inside findWindow() returns only from findWindow(), so without this wrapper
    // the wait below would go on with no window.
    ASSERT_NO_FATAL_FAILURE(findWindow());
    run.waitForPicture();
    ASSERT_TRUE(run.seen().drawn())
        << (x.watchedProgramEnded()
                ? "the program ended before it drew anything: "
                : run.seen().blank + ": no frame reached it, or every frame drew nothing. ")
        << x.watchedProgramState();
}

void DemoSession::waitForPicture(const expected::View& view)
{
    ASSERT_NO_FATAL_FAILURE(findWindow());
    ASSERT_TRUE(showsPicture(view, "first-picture"));
}

void DemoSession::press(const Key& key)
{
    // Uses window, so one of the functions that find it must have run first.
    ASSERT_TRUE(x.pressChord(window, key.symbol, key.modifiers))
        << "the test server's keyboard has no key for " << key.name;
}

::testing::AssertionResult DemoSession::showsPicture(const expected::View& view,
                                                     const std::string& label)
{
    const expected::Picture picture(view);
    return harness::waitForProbes(
        x, window, [&](const harness::Image& seen) { return picture.everyPixel(seen); }, label);
}

std::optional<harness::Image> DemoSession::waitForChange(const harness::Image& from)
{
    // The given frame must be grabbed before the key is pressed. If it already shows the change,
    // nothing differs from it and the wait finds no frame.
    return x.waitForFrame(
        window, [&](const harness::Image& frame) { return frame != from; }, harness::defaultTimeout,
        nullptr, "a frame unlike the one before");
}

harness::Image DemoSession::grab()
{
    auto frame = x.grab(window);
    EXPECT_TRUE(frame) << "the window could not be read";
    // ASSERT needs a void function, so the failure is recorded with EXPECT and the test goes on
    // with an empty image.
    return frame ? *frame : harness::Image{};
}

std::optional<harness::ExitResult> DemoSession::ended()
{
    const harness::Observation seen = run.end(harness::Ending::askedByCaller);
    return seen.stuck ? std::nullopt : seen.exit;
}

void DemoSession::quitQuietly()
{
    ASSERT_NO_FATAL_FAILURE(press(q));
    // The run is ended before the streams are compared, so output written while quitting counts
    // too. The ASSERT guards the dereferences of result below.
    const auto result = ended();
    ASSERT_TRUE(result) << "still running after q";
    EXPECT_TRUE(result->exited && result->status == 0) << harness::describe(*result);
    EXPECT_EQ(demo.standardOutput(), "");
    EXPECT_EQ(demo.standardError(), "");
}

} // namespace window_tests
