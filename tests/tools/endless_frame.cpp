// A program that script/compare must answer when its first frame never finishes: a loop that
// never moves on keeps sending vertices, so the frame never reaches its glFlush, the window
// stays black and q is never read.
#include "fixture_window.h"

namespace {

// How far the loop below moves on at each vertex: 1 was meant, and with 0 it never ends.
int step = 0;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_POINTS);
    for (int i = 0; i < 10; i += step) {                  // the endless loop
        glVertex2f(0.1f * static_cast<GLfloat>(i), 0.0f); // and its vertex
    }
    glEnd();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
