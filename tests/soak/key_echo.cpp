// A freeglut window that prints every key it is given, one line each: "k CODE" from the keyboard
// callback, "s CODE" from the special-key callback. The soak uses it to learn which GLUT code
// each key event it sends turns into, before sending those events to the demo.
//
// It quits on nothing (not even q): the soak ends it with a signal.
#include <cstdio>

#include "opengl.h"

namespace {

void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    std::printf("k %d\n", key);
    std::fflush(stdout);
}

void specialKeys(int key, int /*x*/, int /*y*/)
{
    std::printf("s %d\n", key);
    std::fflush(stdout);
}

// Drawn only when the window system asks: the window waits for keys, it does not animate.
void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(100, 100);
    glutCreateWindow("tavrilon key echo");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKeys);
    glutMainLoop();
    return 0;
}
