// Arrow presses timed against the frame record, and each pan looked for in the window's pixels.
#include "key_latency.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "frame_record.h"
#include "run_limit.h"
#include "scene_mapping.h"
#include "time_limits.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

bool isWhiteNear(const harness::Image& frame, scene_mapping::WindowPoint point)
{
    const int column = static_cast<int>(std::floor(point.x));
    const int row = static_cast<int>(std::floor(point.y));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame.isWhite(column + dx, row + dy)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the frame shows both axes where the offset puts them, and nothing where the moved
// axis was before. Each axis is probed near one end, where nothing else is drawn within a pan
// step of it: the vertical axis near its bottom, the horizontal axis near its right end.
bool showsAxesAt(const harness::Image& frame, float offsetX, float offsetY, float beforeX,
                 float beforeY)
{
    const auto verticalAxis = [](float x, float y) {
        return scene_mapping::sceneToWindow(0.0, -0.95, x, y);
    };
    const auto horizontalAxis = [](float x, float y) {
        return scene_mapping::sceneToWindow(0.95, 0.0, x, y);
    };
    const bool there = isWhiteNear(frame, verticalAxis(offsetX, offsetY)) &&
                       isWhiteNear(frame, horizontalAxis(offsetX, offsetY));
    const bool goneX = offsetX == beforeX || !isWhiteNear(frame, verticalAxis(beforeX, beforeY));
    const bool goneY = offsetY == beforeY || !isWhiteNear(frame, horizontalAxis(beforeX, beforeY));
    return there && goneX && goneY;
}

} // namespace

KeyLatency measureKeyLatency(harness::XConnection& x, Window window, const FrameRecord& record,
                             int presses)
{
    KeyLatency latency;
    // Each four presses go right, left, up and down, so the picture ends where it began.
    constexpr KeySym arrows[] = {XK_Right, XK_Left, XK_Up, XK_Down};
    Display* display = x.display();
    for (int press = 0; press < presses; ++press) {
        // XTest's keys go to the focused window, and there is no window manager to focus it.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode key = XKeysymToKeycode(display, arrows[press % 4]);
        XSync(display, False);

        const float beforeX = record.translateX.load();
        const float beforeY = record.translateY.load();
        const std::uint64_t changes = record.changes.load(std::memory_order_acquire);
        const std::uint64_t keyPresses = record.keyPresses.load(std::memory_order_acquire);
        const std::uint64_t framesBefore = record.frames.load(std::memory_order_acquire);
        const std::int64_t pressedNs = monotonicNs();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const auto deadline = Clock::now() + harness::benchProgramLimit;
        while (record.changes.load(std::memory_order_acquire) == changes ||
               record.keyPresses.load(std::memory_order_acquire) == keyPresses) {
            if (Clock::now() >= deadline) {
                throw std::runtime_error("no frame showed the arrow key's pan in " +
                                         harness::describeLimit(harness::benchProgramLimit));
            }
            std::this_thread::yield();
        }
        latency.frames.push_back(static_cast<long>(record.changeFrame.load() - framesBefore));
        latency.ms.push_back(static_cast<double>(record.changeNs.load() - pressedNs) * 1e-6);
        latency.deliveryFrames.push_back(static_cast<long>(record.keyFrame.load() - framesBefore));
        latency.deliveryMs.push_back(static_cast<double>(record.keyNs.load() - pressedNs) * 1e-6);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XSync(display, False);

        const auto frame = x.grab(window);
        if (frame && showsAxesAt(*frame, record.translateX.load(), record.translateY.load(),
                                 beforeX, beforeY)) {
            ++latency.pansSeenInPixels;
        }
    }
    return latency;
}

} // namespace bench
