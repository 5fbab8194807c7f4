// The bare minimum the demo is measured against: a freeglut program that opens the same
// single-buffered 600 x 600 window and does nothing in it but clear it, frame after frame.
//
// It is built like the demo, step for step, without the drawing. It clears to white rather than
// black so that a benchmark reading the window's pixels can tell its first frame from an
// unpainted window; the clear costs the same whatever its colour. It has no key handlers: the
// benchmarks end it with a signal.
#include "opengl.h"

namespace {

constexpr int windowWidth = 600;  // pixels, as the demo
constexpr int windowHeight = 600; // pixels

// The least a frame can be: ask for the next one, clear, and hand the window to the screen.
void display()
{
    glutPostRedisplay();
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("tavrilon minimal window");
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
