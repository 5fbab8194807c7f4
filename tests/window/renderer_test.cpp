// The GL renderer that the tests' X server gives a program: the Mesa driver that the run asks
// for (GALLIUM_DRIVER, llvmpipe when it is unset), so that a run meant for one driver cannot
// pass silently under another, as it would where the driver asked for is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <GL/gl.h>
#include <GL/glx.h>

#include "x_window.h"

namespace {

// Mesa's default driver where there is no GPU, as on the tests' X server.
constexpr const char* defaultDriver = "llvmpipe";

std::string askedFor()
{
    const char* driver = std::getenv("GALLIUM_DRIVER");
    return driver != nullptr && *driver != '\0' ? driver : defaultDriver;
}

// Mesa's renderer string starts with the driver's name: "llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe".
TEST(Renderer, IsTheMesaDriverTheRunAsksFor)
{
    harness::XConnection x;
    Display* display = x.display();
    ASSERT_NE(display, nullptr);
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    ASSERT_NE(visual, nullptr) << "the X server offers no RGBA visual";
    // The same kind of drawable and context the program gets: a window of that visual.
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap =
        XCreateColormap(display, DefaultRootWindow(display), visual->visual, AllocNone);
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, visual->depth,
                      InputOutput, visual->visual, CWColormap, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(glXMakeCurrent(display, window, context));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const std::string name = renderer;
    EXPECT_EQ(name.rfind(askedFor(), 0), 0U)
        << "renderer \"" << name << "\", asked for " << askedFor();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFreeColormap(display, windowAttributes.colormap);
    XFree(visual);
}

} // namespace
