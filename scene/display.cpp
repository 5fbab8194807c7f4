// One frame: clear, view, offset, redisplay request, axes, gallery, flush.
#include "display.h"

#include "gallery.h"
#include "opengl.h"
#include "view_offset.h"

namespace {

// Half the width of the visible square of the scene plane. Everything is drawn inside
// [-1, 1] on both axes, so 1.1 leaves a margin of 0.1 on each side.
constexpr double viewHalfExtent = 1.1;

// The two coordinate axes, each running from -1 to 1 through the origin.
void drawAxes()
{
    // GL_LINES takes the vertices two at a time: every pair is one separate segment.
    glBegin(GL_LINES);
    glVertex3f(-1.0f, 0.0f, 0.0f); // horizontal axis
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, -1.0f, 0.0f); // vertical axis
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
}

} // namespace

void display()
{
    // The window has no depth buffer, so clearing it too is harmless and only the colour
    // buffer goes back to the clear colour, which is never set and so stays black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The matrix mode is never changed: all of this builds the model-view matrix, and the
    // projection matrix stays the identity. The orthographic view maps the square from -1.1
    // to 1.1 onto the whole viewport; the translation comes after it, so the offset is in
    // scene units, not pixels.
    glLoadIdentity();
    gluOrtho2D(-viewHalfExtent, viewHalfExtent, -viewHalfExtent, viewHalfExtent);
    glTranslatef(offsetX, offsetY, 0.0f);

    // Ask for the next frame straight away: this is what keeps the picture redrawing without
    // pause, and what lets an arrow key's new offset show up without any other request.
    glutPostRedisplay();

    // Everything, axes and gallery, is drawn in white.
    glColor3f(1.0f, 1.0f, 1.0f);
    drawAxes();
    drawGallery();

    // A single-buffered window has nothing to swap: flushing hands the frame to the screen.
    glFlush();
}
