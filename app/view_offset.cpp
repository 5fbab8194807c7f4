// Storage for the view offset shared by the key handlers and the display routine.
#include "view_offset.h"

float offsetX = 0.0f;
float offsetY = 0.0f;
