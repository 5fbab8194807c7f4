// tavrilon: a gallery of OpenGL's immediate-mode primitives, drawn white on black in one
// 600 x 600 window and redrawn continuously.
//
// What you should see: upper left, six stippled lines (dotted, dashed and dash-dot-dash, each at
// width 1 and 5), a letter E of separate segments, a line strip and a line loop; upper right, a
// column of ten points, a triangle, a triangle strip and a triangle fan; lower left, a
// quadrilateral and a quad strip; lower right, a pentagon; through the centre, two axes.
//
// Controls:
//   arrow keys   move the whole drawing by 0.1 scene units (about 27 pixels) per press
//   q or Q       quit
#include "display.h"
#include "keys.h"
#include "opengl.h"

namespace {
constexpr int windowWidth = 600;  // pixels
constexpr int windowHeight = 600; // pixels
constexpr char windowTitle[] = "OpenGL Tavrilon";
} // namespace

int main(int argc, char** argv)
{
    // GLUT takes out the options it knows (-display, -geometry, ...) and leaves the rest.
    glutInit(&argc, argv);

    // One colour buffer, drawn straight to the screen: no back buffer to swap, no depth buffer.
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    // Asked for after glutInit, so this size wins over one given with -geometry.
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow(windowTitle);

    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKeys);

    // From here on the program runs only inside the three callbacks above.
    glutMainLoop();
    return 0;
}
