// The keyboard handlers: q or Q quits, the arrow keys pan the drawing.
#pragma once

// How far one arrow key press moves the drawing, in scene units. The view is 2.2 units wide,
// so one step is 600 * 0.1 / 2.2, about 27 pixels, in a 600-pixel window.
constexpr float panStep = 0.1f;

// Character keys (GLUT's keyboard callback): q or Q ends the process with status 0; every
// other key is ignored. The pointer position (x, y) is not used.
void keyboard(unsigned char key, int x, int y);

// Special keys (GLUT's special callback): the four arrows change the view offset by panStep;
// every other special key is ignored. Nothing is redrawn here: the display routine asks for
// a new frame every time it runs, so the next frame shows the new offset.
void specialKeys(int key, int x, int y);
