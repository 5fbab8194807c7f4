// The window of the fixture programs that script/compare's own test runs: the gallery's title and
// size, single-buffered RGBA, a display routine called again and again, and q to quit, as the
// program has them. Each fixture brings the display routine with its one fault.
#pragma once

#include <cstdlib>

#include <GL/freeglut.h>

namespace fixture {

inline void quitOnQ(unsigned char key, int /*x*/, int /*y*/)
{
    if (key == 'q' || key == 'Q') {
        std::exit(0);
    }
}

// Opens the window, draws with display for as long as the event loop runs, and ends on q.
inline int run(int argc, char** argv, void (*display)())
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGBA);
    glutInitWindowSize(600, 600);
    glutCreateWindow("OpenGL Tavrilon");
    glutDisplayFunc(display);
    glutKeyboardFunc(quitOnQ);
    glutMainLoop();
    return 0;
}

} // namespace fixture
