// The view offset: how far the arrow keys have moved the whole drawing, in scene units.
#pragma once

// Both start at 0 and live as long as the process. The arrow keys are the only writers; the
// display routine reads them once per frame and translates the drawing by (offsetX, offsetY).
extern float offsetX;
extern float offsetY;
