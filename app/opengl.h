// One place that pulls in OpenGL, GLU and GLUT, so that every file includes the same headers
// whichever platform builds it.
#pragma once

#if defined(__APPLE__)
// macOS ships GLUT as a framework, whose header brings gl.h and glu.h along.
#include <GLUT/glut.h>
#else
// freeglut's header includes <GL/gl.h> and <GL/glu.h> itself (and, on Windows, what they need
// first), and routes glutInit and glutCreateWindow to the entry points that take the program's
// own exit routine.
#include <GL/glut.h>
#endif
