// A program with a call that the steps do not draw again: a glRectf between two batches, so that
// the steps show the first batch, name glRectf with its line, and stop there. It opens the
// gallery's window; q quits.
#include "fixture_window.h"

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(-0.5f, 0.0f);
    glVertex2f(0.5f, 0.0f);
    glEnd();
    glRectf(-0.2f, -0.2f, 0.2f, 0.2f); // the call the steps stop at
    glBegin(GL_POINTS);
    glVertex2f(0.0f, 0.5f);
    glEnd();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
