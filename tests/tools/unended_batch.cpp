// A program with the beginner's mistake that script/compare must name: a batch begun and never
// ended, so that the next glBegin raises GL_INVALID_OPERATION. It opens the gallery's window
// (title and size) and keeps drawing, as the program does; q quits.
#include "fixture_window.h"

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(-0.5f, 0.0f);
    glVertex2f(0.5f, 0.0f);
    // The glEnd that belongs here is missing.
    glBegin(GL_POINTS); // the unended batch's error is raised here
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
