// The display routine: draws one whole frame of the gallery.
#pragma once

// GLUT's display callback. Clears the window, sets up the view, applies the view offset, asks
// for the next frame, draws the axes and the gallery, and flushes.
void display();
