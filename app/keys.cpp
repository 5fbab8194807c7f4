// The keyboard handlers and how each key changes the program's state.
#include "keys.h"

#include <cstdlib>

#include "opengl.h"
#include "view_offset.h"

void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    switch (key) {
    case 'q':
    case 'Q': std::exit(0);
    default: break;
    }
}

void specialKeys(int key, int /*x*/, int /*y*/)
{
    // Each press adds or subtracts one step in single precision; presses accumulate and are
    // never clamped, so the drawing can be moved right out of the window and back again.
    switch (key) {
    case GLUT_KEY_LEFT: offsetX -= panStep; break;
    case GLUT_KEY_RIGHT: offsetX += panStep; break;
    case GLUT_KEY_UP: offsetY += panStep; break;
    case GLUT_KEY_DOWN: offsetY -= panStep; break;
    default: break;
    }
}
