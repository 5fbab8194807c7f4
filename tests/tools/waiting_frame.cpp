// A program that script/compare must answer when its first frame never finishes in the second of
// two helpers: display() draws an axis, then waits for a readiness that never comes. Folded into
// display() by the optimiser, a wait that does nothing would keep no line of its own and seem to
// be the axis's glEnd(): the program's stack must name the wait and its line.
#include "fixture_window.h"

namespace {

// Meant to say that the window is ready: a constant, it never changes.
constexpr bool ready = false;

void drawAxis()
{
    glBegin(GL_LINES);
    glVertex2f(-0.5f, 0.0f);
    glVertex2f(0.5f, 0.0f);
    glEnd(); // the last call before the wait
}

void waitUntilReady()
{
    while (!ready) { // the endless wait
    }
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    drawAxis();
    waitUntilReady();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
