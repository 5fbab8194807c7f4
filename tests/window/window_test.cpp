// The window as the user first meets it: its title, its size, its black background.
#include <gtest/gtest.h>

#include "demo_process.h"
#include "scene_mapping.h"
#include "x_window.h"

namespace {

using harness::DemoProcess;
using harness::XConnection;

TEST(Window, OpensOne600By600WindowTitledOpenGLTavrilonAndDrawsAtOnce)
{
    XConnection x;
    DemoProcess demo;
    const auto window = x.waitForWindow();
    ASSERT_TRUE(window) << "no window titled \"OpenGL Tavrilon\"";
    EXPECT_EQ(x.title(*window), "OpenGL Tavrilon");
    const harness::WindowGeometry geometry = x.geometry(*window);
    EXPECT_EQ(geometry.width, 600);
    EXPECT_EQ(geometry.height, 600);
    const auto frame = x.waitForDrawnFrame(*window);
    ASSERT_TRUE(frame) << "nothing was drawn";
    EXPECT_TRUE(demo.running());
}

} // namespace
