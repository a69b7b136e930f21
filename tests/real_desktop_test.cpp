// The real game on a desktop, on a bare X server and under a window manager:
// what a player sees of the system pointer and of the window's place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

// How many pixels of the system pointer show where it is now; -1 when it
// cannot be read.
int VisiblePointerPixels(RealGame& real) {
  std::string out;
  if (!real.RunOnDisplay({ZORPA_POINTER_PROBE}, &out)) return -1;
  std::istringstream in(out);
  int width = 0, height = 0, visible = -1;
  in >> width >> height >> visible;
  return visible;
}

struct Desktop {
  int width, height;
  bool windowManager;
};

std::string Describe(const Desktop& desktop) {
  return std::to_string(desktop.width) + " x " + std::to_string(desktop.height) +
         (desktop.windowManager ? " under a window manager" : " on a bare X server");
}

// SystemPointerHidden: the game draws its own pointer, so the system's never
// shows over it, on the menu or in play.
TEST(RealDesktop, SystemPointerHiddenOnTheMenuAndInPlay) {
  for (const Desktop desktop : {Desktop{1920, 1080, false}, Desktop{1920, 1080, true}, Desktop{640, 480, true}}) {
    SCOPED_TRACE(Describe(desktop));
    RealGame real(desktop.width, desktop.height);
    if (desktop.windowManager) {
      ASSERT_TRUE(real.StartWindowManager());
    }
    Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
    // Where frame pixel (x, y) shows: the frame is centred, scaled by a whole
    // factor on these desktops.
    const int scale = std::max(1, std::min(desktop.width / 640, desktop.height / 480));
    const int left = (desktop.width - 640 * scale) / 2, top = (desktop.height - 480 * scale) / 2;
    auto showsAt = [&](const Screenshot& s, const Picture& picture, int atX, int atY, int rows) {
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < picture.width; ++x) {
          const uint32_t expected = picture.At(x, y);
          if (expected != 0 && s.Pixel(left + (atX + x) * scale, top + (atY + y) * scale) != expected) return false;
        }
      return true;
    };
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return showsAt(s, logo, 0, 0, 200); }, 20s));
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(desktop.width / 3), std::to_string(desktop.height / 2)}));
    EXPECT_EQ(VisiblePointerPixels(real), 0) << "a system pointer over the menu";
    ASSERT_TRUE(real.Xdotool({"key", "n"}));
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(left + 200 * scale), std::to_string(desktop.height / 2)}));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return showsAt(s, paddle, 200, 450, 16); }, 10s));
    EXPECT_EQ(VisiblePointerPixels(real), 0) << "a system pointer over the play field";
  }
}

}  // namespace
