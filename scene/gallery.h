// The primitive gallery: one sample of every immediate-mode primitive type.
#pragma once

// Draws the gallery's elements in the current colour and matrix. Expects line width 1
// and line stipple off on entry, and leaves them so.
void drawGallery();
