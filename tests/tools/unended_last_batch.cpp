// A program that script/compare must answer when its window stays black: the frame's last batch
// is never ended, so OpenGL refuses the frame's glFlush, and every call of the next frame up to
// its first glEnd, its glClear included. Nothing ever reaches the window.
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
    glBegin(GL_TRIANGLES); // the batch left open
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.0f, 0.5f);
    // The glEnd that belongs here is missing.
    glFlush(); // refused
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
