// The real game in a real (virtual) X display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/real_game.h"

using namespace std::chrono_literals;

TEST(RealDisplay, WindowIsTitledAndEscapeEndsTheGame) {
  RealGame real;
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  EXPECT_EQ(real.WindowName(), "zorpa 1.0");
  // Start-up spends about three seconds draining input before the menu; the
  // menu's first frames show the title picture over the backdrop.
  ASSERT_TRUE(real.WaitForScreen([](const Screenshot& shot) {
    for (int y = 0; y < shot.height; y += 8)
      for (int x = 0; x < shot.width; x += 8)
        if (shot.Pixel(x, y) != 0) return true;
    return false;
  }, 15s));
  ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
