// A program that script/compare must answer when it dies: its first frame hands glVertex2fv a
// pointer to nothing, and the program is killed by SIGSEGV there, before anything is shown.
#include "fixture_window.h"

namespace {

// Where a vertex's coordinates should be, and are not.
const GLfloat* const nowhere = nullptr;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_POINTS);
    glVertex2fv(nowhere); // the crash
    glEnd();
    glFlush();
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv)
{
    return fixture::run(argc, argv, display);
}
