// The primitive gallery, quadrant by quadrant: upper left, six stippled lines (dotted, dashed and
// dash-dot-dash, each at width 1 and 5), a letter E of separate segments, a line strip and a line
// loop; upper right, a column of ten points, a triangle, a triangle strip and a triangle fan; lower
// left, a quadrilateral and a quad strip; lower right, a pentagon.
//
// Each function draws one element between glBegin and glEnd (the stipple samples draw six).
#include "gallery.h"

#include "opengl.h"

namespace {

// Line stipple patterns. The 16 bits are read from the least significant one up, one bit per
// pixel along the line: a 1 draws the pixel, a 0 skips it.
constexpr GLushort dottedPattern = 0x0101;      // 1 pixel on, 7 off
constexpr GLushort dashedPattern = 0x00FF;      // 8 pixels on, 8 off
constexpr GLushort dashDotDashPattern = 0x1C47; // dash, gap, dot, gap, dash, gap
constexpr GLint stippleFactor = 1;              // each pattern bit covers one pixel

constexpr GLfloat thinLineWidth = 1.0f; // pixels; OpenGL's default
constexpr GLfloat wideLineWidth = 5.0f; // pixels

// One stippled horizontal line across the upper-left quadrant, at height y. It is drawn from
// right to left, so the pattern starts at its right-hand end: the stipple counter restarts at
// every glBegin, and with GL_LINES at every segment.
void drawStippledLine(GLushort pattern, GLfloat y)
{
    glLineStipple(stippleFactor, pattern);
    glBegin(GL_LINES);
    glVertex2f(-0.1f, y);
    glVertex2f(-1.0f, y);
    glEnd();
}

// The three patterns at two widths. A wide line keeps or drops each column whole, so the
// width-5 lines show the same rhythm as the width-1 lines above them.
void drawStippleSamples()
{
    glEnable(GL_LINE_STIPPLE);
    drawStippledLine(dottedPattern, 1.0f);
    drawStippledLine(dashedPattern, 0.9f);
    drawStippledLine(dashDotDashPattern, 0.8f);

    glLineWidth(wideLineWidth);
    drawStippledLine(dottedPattern, 0.7f);
    drawStippledLine(dashedPattern, 0.6f);
    drawStippledLine(dashDotDashPattern, 0.5f);

    // Leave the line state as it was found: the rest of this frame and the next frame's axes
    // are solid and one pixel wide. The last pattern stays set, but unused.
    glLineWidth(thinLineWidth);
    glDisable(GL_LINE_STIPPLE);
}

// A capital E: GL_LINES joins only the vertices of each pair, so eight vertices make four
// separate strokes.
void drawLetterE()
{
    glBegin(GL_LINES);
    glVertex2f(-1.0f, 0.4f); // the upright
    glVertex2f(-1.0f, 0.1f);
    glVertex2f(-1.0f, 0.4f); // top bar
    glVertex2f(-0.8f, 0.4f);
    glVertex2f(-1.0f, 0.25f); // middle bar
    glVertex2f(-0.8f, 0.25f);
    glVertex2f(-1.0f, 0.1f); // bottom bar
    glVertex2f(-0.8f, 0.1f);
    glEnd();
}

// A line strip joins each vertex to the next: four vertices, three segments, and no edge back
// from the last vertex to the first.
void drawLineStrip()
{
    glBegin(GL_LINE_STRIP);
    glVertex2f(-0.6f, 0.3f);
    glVertex2f(-0.3f, 0.2f);
    glVertex2f(-0.65f, 0.2f);
    glVertex2f(-0.4f, 0.05f);
    glEnd();
}

// A line loop is a strip that also joins the last vertex back to the first: four vertices,
// four edges.
void drawLineLoop()
{
    glBegin(GL_LINE_LOOP);
    glVertex2f(-0.65f, 0.45f);
    glVertex2f(-0.1f, 0.4f);
    glVertex2f(-0.1f, 0.1f);
    glVertex2f(-0.4f, 0.4f);
    glEnd();
}

// GL_POINTS draws every vertex as a single pixel (the default point size is 1). From here on
// the vertices carry an explicit z of 0: glVertex3f and glVertex2f draw the same in 2D.
void drawPoints()
{
    glBegin(GL_POINTS);
    glVertex3f(0.1f, 0.1f, 0.0f);
    glVertex3f(0.1f, 0.2f, 0.0f);
    glVertex3f(0.1f, 0.3f, 0.0f);
    glVertex3f(0.1f, 0.4f, 0.0f);
    glVertex3f(0.1f, 0.5f, 0.0f);
    glVertex3f(0.1f, 0.6f, 0.0f);
    glVertex3f(0.1f, 0.7f, 0.0f);
    glVertex3f(0.1f, 0.8f, 0.0f);
    glVertex3f(0.1f, 0.9f, 0.0f);
    glVertex3f(0.1f, 1.0f, 0.0f);
    glEnd();
}

// GL_TRIANGLES takes the vertices three at a time; each triple is one filled triangle.
void drawTriangle()
{
    glBegin(GL_TRIANGLES);
    glVertex3f(0.2f, 1.0f, 0.0f);
    glVertex3f(0.5f, 1.0f, 0.0f);
    glVertex3f(0.35f, 0.6f, 0.0f);
    glEnd();
}

// A triangle strip makes a new triangle from each vertex after the second and the two before
// it: five vertices, three triangles (1-2-3, 2-3-4, 3-4-5), each sharing an edge with the last.
// Vertices 2, 3 and 4 lie on one line, so the middle triangle has no area and the picture shows
// two triangles touching at vertex 3.
void drawTriangleStrip()
{
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0.2f, 0.5f, 0.0f);
    glVertex3f(0.2f, 0.1f, 0.0f);
    glVertex3f(0.4f, 0.3f, 0.0f);
    glVertex3f(0.5f, 0.4f, 0.0f);
    glVertex3f(0.4f, 0.1f, 0.0f);
    glEnd();
}

// A triangle fan shares its first vertex, the hub, with every triangle: five vertices, three
// triangles (1-2-3, 1-3-4, 1-4-5) around (0.5, 0.5). Vertex 3 lies on the line from 2 to 4, so
// the first two triangles together fill one larger triangle.
void drawTriangleFan()
{
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0.5f, 0.5f, 0.0f);
    glVertex3f(0.5f, 0.7f, 0.0f);
    glVertex3f(0.6f, 0.6f, 0.0f);
    glVertex3f(0.7f, 0.5f, 0.0f);
    glVertex3f(0.6f, 0.4f, 0.0f);
    glEnd();
}

// GL_QUADS takes the vertices four at a time, going round each quadrilateral's outline.
void drawQuad()
{
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -0.2f, 0.0f);
    glVertex3f(-0.6f, -0.2f, 0.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glVertex3f(-0.8f, -0.75f, 0.0f);
    glEnd();
}

// A quad strip takes the vertices in pairs, like the rungs of a ladder: each new pair makes a
// quadrilateral with the pair before it. Six vertices, two quads: 1-2-4-3 and 3-4-6-5, not
// 3-4-5-6, so the second quad here is drawn from (-0.124, -0.4), (-0.27, -0.3), (-0.4, -0.5)
// and (-0.35, -0.6).
void drawQuadStrip()
{
    glBegin(GL_QUAD_STRIP);
    glVertex3f(-0.1f, -0.1f, 0.0f);
    glVertex3f(-0.3f, -0.1f, 0.0f);
    glVertex3f(-0.124f, -0.4f, 0.0f);
    glVertex3f(-0.27f, -0.3f, 0.0f);
    glVertex3f(-0.35f, -0.6f, 0.0f);
    glVertex3f(-0.4f, -0.5f, 0.0f);
    glEnd();
}

// GL_POLYGON fills one convex outline of any number of vertices: here a pentagon.
void drawPolygon()
{
    glBegin(GL_POLYGON);
    glVertex3f(0.1f, -0.25f, 0.0f);
    glVertex3f(0.7f, -0.3f, 0.0f);
    glVertex3f(1.0f, -0.5f, 0.0f);
    glVertex3f(0.6f, -0.8f, 0.0f);
    glVertex3f(0.3f, -0.6f, 0.0f);
    glEnd();
}

} // namespace

void drawGallery()
{
    // Upper left: lines.
    drawStippleSamples();
    drawLetterE();
    drawLineStrip();
    drawLineLoop();

    // Upper right: points and triangles.
    drawPoints();
    drawTriangle();
    drawTriangleStrip();
    drawTriangleFan();

    // Lower left and lower right: quadrilaterals and a polygon. Filled primitives are filled
    // whatever the order of their vertices, because face culling is off.
    drawQuad();
    drawQuadStrip();
    drawPolygon();
}
