// A program whose frames are never cleared, which script/compare must answer for the frame that it
// compares: with no glClear the first frame cannot be told from the start-up, so the second is
// compared, and said to be. It opens the gallery's window and keeps drawing, as the program
// does; q quits.
#include "fixture_window.h"

namespace {

void display()
{
    // The glClear that belongs here is missing.
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(-0.5f, 0.0f);
    glVertex2f(0.5f, 0.0f);
    glEnd();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
