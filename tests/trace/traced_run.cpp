// Tracing the program with apitrace while a script drives it, and reading the trace back.

// probe.h (GoogleTest) before the X headers, whose macros (None, Bool) would break it.
#include "probe.h"

#include "traced_run.h"

#include <fstream>

#include <X11/keysym.h>

namespace trace {

namespace {

// Prints the trace one call a line, without call numbers, argument names or colours.
std::string dumpTrace(const std::string& path, std::string& failure)
{
    harness::DemoOptions options;
    options.arguments = {"dump", "--call-nos=no", "--arg-names=no", "--color=never", path};
    harness::DemoProcess dump("apitrace", options);
    const auto ended = dump.waitForExit(harness::defaultTimeout);
    if (!ended || !ended->exited || ended->status != 0) {
        failure = "apitrace dump failed (" +
                  (ended ? harness::describe(*ended) : std::string("still running")) +
                  "): " + dump.standardError();
        return {};
    }
    return dump.standardOutput();
}

} // namespace

harness::XConnection& testConnection()
{
    static harness::XConnection connection;
    return connection;
}

TracedRun traceRun(const KeyScript& script)
{
    TracedRun run;
    harness::TraceFile file;
    std::string traced; // what apitrace and the program wrote on standard error
    harness::XConnection& x = testConnection();
    {
        harness::DemoOptions options;
        options.wrapper = {"apitrace", "trace", "--api", "gl", "-o", file.path()};
        harness::DemoProcess demo(options);

        const auto window = x.waitForWindow();
        if (!window) {
            run.failure = "no window titled \"" + std::string(harness::demoTitle) +
                          "\" appeared; apitrace said: " + demo.standardError();
            return run;
        }
        // A program that shows nothing is still traced: its calls say more than its pixels.
        x.waitForDrawnFrame(*window);
        run.failure = script(x, *window);

        // End the program itself with q: a signal to the apitrace wrapper could lose the trace
        // and would leave the program running, since apitrace runs it as a child process.
        x.pressKey(*window, XK_q);
        auto ended = demo.waitForExit(harness::defaultTimeout);
        if (!ended) {
            x.sendClose(*window);
            ended = demo.waitForExit(harness::defaultTimeout);
            if (run.failure.empty()) {
                run.failure = "the traced program did not end on q";
            }
            return run;
        }
        run.exit = *ended;
        traced = demo.standardError();
    }
    if (!run.failure.empty()) {
        return run;
    }
    run.listing = dumpTrace(file.path(), run.failure);
    run.calls = parseListing(run.listing);
    if (run.failure.empty() && run.calls.empty()) {
        run.failure = "the trace holds no call";
        // apitrace writes the end of its trace as the program's libraries are unloaded; a
        // program that a sanitizer's report ends at exit never gets there.
        if (!run.exit.exited || run.exit.status != 0) {
            run.failure += " (the program ended with " + harness::describe(run.exit) +
                           ", before apitrace wrote the rest of its trace): " + traced;
        }
    }
    return run;
}

std::string keepDump(const TracedRun& run)
{
    // The test's artifact name, with the listing's extension instead of a frame's.
    std::string path = harness::testArtifactPath("calls");
    path.replace(path.rfind(".png"), std::string::npos, ".txt");
    std::ofstream file(path);
    file << run.listing;
    return file ? "call dump saved to " + path : "could not save the call dump to " + path;
}

} // namespace trace
