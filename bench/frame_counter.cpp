// The frame counter: a library preloaded (LD_PRELOAD) into the unmodified program, which counts
// its frames, notes the view offset that each one is drawn with and when key presses reach the
// program, for the benchmarks to read.
//
// The program ends every frame with glFlush and applies the view offset with glTranslatef, and
// GLUT takes each event from Xlib with XNextEvent, so those three entry points are all it wraps:
// each does the real call first, then its bookkeeping.
#include <cstdlib>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "frame_record.h"

namespace {

// The GL library's own definition of name, the next one after this library's in lookup order.
template <typename Function> Function nextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The record named by the environment, or nullptr: then the library only passes calls on.
bench::FrameRecord* sharedRecord()
{
    static bench::FrameRecord* const record = [] {
        const char* path = std::getenv(bench::frameRecordVariable);
        return path != nullptr ? bench::mapFrameRecord(path, false) : nullptr;
    }();
    return record;
}

// The translation of the frame being drawn; the program starts at offset (0, 0).
float frameX = 0.0f;
float frameY = 0.0f;
bool translationChanged = false;

} // namespace

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    static const auto realTranslate =
        nextDefinition<void (*)(GLfloat, GLfloat, GLfloat)>("glTranslatef");
    realTranslate(x, y, z);
    if (x != frameX || y != frameY) {
        frameX = x;
        frameY = y;
        translationChanged = true;
    }
}

void glFlush()
{
    static const auto realFlush = nextDefinition<void (*)()>("glFlush");
    realFlush();
    if (bench::FrameRecord* record = sharedRecord()) {
        bench::recordFrame(*record, frameX, frameY, translationChanged);
        translationChanged = false;
    }
}

int XNextEvent(Display* display, XEvent* event)
{
    static const auto realNextEvent = nextDefinition<int (*)(Display*, XEvent*)>("XNextEvent");
    const int result = realNextEvent(display, event);
    if (bench::FrameRecord* record = sharedRecord(); record != nullptr && event->type == KeyPress) {
        bench::recordKeyPress(*record);
    }
    return result;
}
