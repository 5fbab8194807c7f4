// Frame cost in a real freeglut window: the program's own display routine against the least
// any frame can cost (clear and flush), with the steps in between, so that the figures show
// where a frame's time goes.
//
// Run it under any X display: build-bench/bench/frame_cost [--benchmark_min_time=SECONDS], the
// seconds with or without the unit s, whichever form the Google Benchmark it is built with takes.
// The frames are driven by calling the routines directly, not through GLUT's event loop, and each
// GL frame but the two marked otherwise ends with glFinish, so that the rasteriser's work is
// counted in the frame that caused it. The run with GALLIUM_NOOP=1 (Mesa's driver that throws
// every draw away) and the one with LP_NO_RAST=1 (llvmpipe without its rasteriser) take the
// same frames apart further; bench/run does both.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pthread.h>

#include <benchmark/benchmark.h>

#include "display.h"
#include "frame_record.h"
#include "opengl.h"
#include "time_limits.h"
#include "view_offset.h"

// freeglut's own additions: glutMainLoopEvent, one turn of the event loop.
#include <GL/freeglut_ext.h>

namespace {

constexpr int windowWidth = 600;  // pixels, as the program's window
constexpr int windowHeight = 600; // pixels

// The baseline: the least that any frame costs on this X server and GL, clearing the window
// and handing it to the screen.
void clearAndFlush()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
}

// The program's frame without its gallery: the display routine's clear, view set-up,
// redisplay request, colour and axes, then the flush.
void setUpAndAxes()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluOrtho2D(-1.1, 1.1, -1.1, 1.1);
    glTranslatef(offsetX, offsetY, 0.0f);
    glutPostRedisplay();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, -1.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glFlush();
}

// GLUT draws nothing into a window before the window system has shown it, and a frame sent to
// a window that is not shown yet costs less than one that is: the first call of GLUT's display
// callback only notes that the window is shown. From then on the callback is the program's own
// display routine, for the frames that go through GLUT's event loop as the program's do.
bool exposed = false;

void displayFromTheLoop()
{
    if (exposed) {
        display();
    }
    exposed = true;
}

// One benchmark per kind of frame: its name, how to draw it, and whether to wait for the GL
// to finish it.
struct FrameCase {
    const char* name;
    void (*drawFrame)();
    bool finish;
};

constexpr FrameCase frameCases[] = {
    {"clear_flush", clearAndFlush, true},
    {"clear_setup_axes", setUpAndAxes, true},
    {"display", display, true},
    // As the program runs them: nothing waits after the flush.
    {"display_no_finish", display, false},
    // One turn of GLUT's event loop: the events, then the frame that display() asked for.
    {"display_glut_loop", glutMainLoopEvent, false},
    {"clear_flush_no_finish", clearAndFlush, false},
};

void runFrames(benchmark::State& state, const FrameCase& frame)
{
    while (state.KeepRunning()) {
        frame.drawFrame();
        if (frame.finish) {
            glFinish();
        }
    }
}

// What the frame counter adds to each frame of a counted program (see frame_counter.cpp).
void runFrameBookkeeping(benchmark::State& state)
{
    bench::FrameRecord record;
    while (state.KeepRunning()) {
        bench::recordFrame(record, 0.0f, 0.0f, false);
        benchmark::ClobberMemory();
    }
}

// The wall time of one frame, ended by glFinish, in microseconds, as text.
std::string timeOnce(void (*drawFrame)())
{
    const auto start = std::chrono::steady_clock::now();
    drawFrame();
    glFinish();
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - start;
    return std::to_string(elapsed.count());
}

// Google Benchmark 1.8 and later take --benchmark_min_time with its unit, "0.5s" (and warn on
// a bare number); the releases before only a bare number of seconds. CMake says which this is.
constexpr bool minTimeTakesUnit = TAVRILON_BENCHMARK_MIN_TIME_TAKES_UNIT != 0;
constexpr std::string_view minTimeOption = "--benchmark_min_time=";

// The argument, a --benchmark_min_time of seconds put in the form that the library takes.
std::string inLibraryForm(std::string argument)
{
    if (argument.rfind(minTimeOption, 0) != 0 || argument.size() == minTimeOption.size()) {
        return argument;
    }
    const char unit = argument.back(); // s for seconds; x, a count of iterations, stays
    if (minTimeTakesUnit && unit != 's' && unit != 'x') {
        argument += 's';
    } else if (!minTimeTakesUnit && unit == 's') {
        argument.pop_back();
    }
    return argument;
}

// A display routine whose frame never ends (an endless loop in a changed program) would keep
// every figure from coming until the run's time limit: this watch ends the run once the main
// thread has worked on its first frames for harness::firstFramesWork, and says why.
class FirstFramesWatch {
public:
    FirstFramesWatch() : watcher_([this, clock = mainThreadClock()] { watch(clock); }) {}
    ~FirstFramesWatch()
    {
        done_ = true;
        watcher_.join();
    }
    FirstFramesWatch(const FirstFramesWatch&) = delete;
    FirstFramesWatch& operator=(const FirstFramesWatch&) = delete;

private:
    static clockid_t mainThreadClock()
    {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        return clock;
    }
    static std::chrono::nanoseconds workSoFar(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
    }
    void watch(clockid_t clock) const
    {
        const std::chrono::nanoseconds start = workSoFar(clock);
        while (!done_) {
            if (workSoFar(clock) - start >= harness::firstFramesWork) {
                std::fprintf(stderr,
                             "frame_cost: the display routine's first frames have not ended after "
                             "%lld s of processor time: a frame that never ends (an endless "
                             "loop?); script/compare says where it is\n",
                             static_cast<long long>(harness::firstFramesWork.count() / 1000));
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{50});
        }
    }

    std::atomic<bool> done_{false};
    std::thread watcher_;
};

void openWindow(int& argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("tavrilon frame cost");
    glutDisplayFunc(displayFromTheLoop);
    while (!exposed) {
        glutMainLoopEvent();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The display routine asks GLUT for the next frame, which needs a current GLUT window.
    openWindow(argc, argv);
    const auto glString = [](GLenum name) {
        return std::string(reinterpret_cast<const char*>(glGetString(name)));
    };
    benchmark::AddCustomContext("GL_RENDERER", glString(GL_RENDERER));
    benchmark::AddCustomContext("GL_VERSION", glString(GL_VERSION));
    // The first frames cost more than the rest: the renderer compiles code for each new kind
    // of drawing the first time it meets it. Timed once, before any benchmark warms it up.
    {
        const FirstFramesWatch watch;
        benchmark::AddCustomContext("first_clear_flush_us", timeOnce(clearAndFlush));
        benchmark::AddCustomContext("first_display_us", timeOnce(display));
        benchmark::AddCustomContext("second_display_us", timeOnce(display));
    }

    for (const FrameCase& frame : frameCases) {
        // The GL's work runs in the renderer's threads and in the X server, so the wall clock
        // is the figure; the CPU column is that of all the threads of this process.
        benchmark::RegisterBenchmark(frame.name, runFrames, frame)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("frame_record_bookkeeping", runFrameBookkeeping)
        ->Unit(benchmark::kNanosecond);

    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<char*> libraryArguments;
    for (std::string& argument : arguments) {
        argument = inLibraryForm(argument);
        libraryArguments.push_back(argument.data());
    }
    libraryArguments.push_back(nullptr);
    int libraryArgumentCount = argc;
    benchmark::Initialize(&libraryArgumentCount, libraryArguments.data());
    if (benchmark::ReportUnrecognizedArguments(libraryArgumentCount, libraryArguments.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every figure is out before the window and the display are closed at exit: a driver that
    // crashes or hangs in its teardown (Mesa 25's no-op driver does, now and then) loses none.
    std::cout.flush();
    std::fflush(stdout);
    std::fprintf(stderr, "all_figures_written\n");
    std::fflush(stderr);
    return 0;
}
