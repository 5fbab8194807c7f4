// A program whose frames are never flushed, which script/compare must name: each frame is
// cleared and drawn, and no glFlush hands it to the single-buffered window, which stays black.
// It opens the gallery's window (title and size) and keeps drawing, as the program does; q quits.
#include "fixture_window.h"

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT); // the frames begin here
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(-0.5f, 0.0f);
    glVertex2f(0.5f, 0.0f);
    glEnd();
    // The glFlush that belongs here is missing.
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
