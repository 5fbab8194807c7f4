// A program whose learner changed a mode: the gallery's quad strip, its six vertices in their
// order, drawn as GL_TRIANGLE_STRIP instead, so that the steps make four triangles of them, where
// the quad strip makes two quads. It opens the gallery's window and view; q quits.
#include "fixture_window.h"

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glOrtho(-1.1, 1.1, -1.1, 1.1, -1.0, 1.0); // the gallery's view
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP); // the quad strip's mode was GL_QUAD_STRIP
    glVertex3f(-0.1f, -0.1f, 0.0f);
    glVertex3f(-0.3f, -0.1f, 0.0f);
    glVertex3f(-0.124f, -0.4f, 0.0f);
    glVertex3f(-0.27f, -0.3f, 0.0f);
    glVertex3f(-0.35f, -0.6f, 0.0f);
    glVertex3f(-0.4f, -0.5f, 0.0f);
    glEnd();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
