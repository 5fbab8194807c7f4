// A program that script/compare must answer when its first frame never finishes: a loop whose
// condition never turns false keeps sending vertices, so the frame never reaches its glFlush,
// the window stays black and q is never read.
#include "fixture_window.h"

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_POINTS);
    for (GLfloat x = 0.0f; x < 0.5f; x += 0.0f) { // the endless loop: x never grows
        glVertex2f(x, 0.0f);                      // and its vertex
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
