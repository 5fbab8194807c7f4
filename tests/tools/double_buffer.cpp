// A program that script/compare must answer when its window stays black: it asks for a double
// buffer and never swaps it, so every frame is drawn into the back buffer and none is shown. It
// opens its window itself, since its display mode is its fault.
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
    glFlush(); // a single-buffered window would show the frame now; this one is never swapped
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA); // the double buffer
    glutInitWindowSize(600, 600);
    glutCreateWindow("OpenGL Tavrilon"); // where the window is made, and its buffers asked for
    glutDisplayFunc(display);
    glutKeyboardFunc(fixture::quitOnQ);
    glutMainLoop();
    return 0;
}
