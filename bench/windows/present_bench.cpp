// The Windows host's present step on its own: a 640 x 480 frame copied into
// DirectDraw's back buffer and onto the primary surface, in the exclusive
// 640 x 480 x 16 mode, as the game presents every frame. Prints the median
// and the slowest tenth of the presents' wall times. Run under Wine by make
// bench, on a virtual desktop.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/win32/win32_system.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kWarmUp = 50;
constexpr int kPresents = 1000;

}  // namespace

int main() {
  if (!OpenWin32Window("zorpa present", "zorpa present")) return 1;
  ShowWin32Window();
  FocusWin32Window();
  if (!OpenDirectDrawScreen()) return 1;
  std::vector<uint16_t> frame(static_cast<size_t>(kWidth) * kHeight);
  std::vector<double> micros;
  Win32Viewport viewport;
  for (int i = 0; i < kWarmUp + kPresents; ++i) {
    // A frame that changes every time, as the game's do.
    for (size_t p = 0; p < frame.size(); ++p) frame[p] = static_cast<uint16_t>(p * 7 + i * 131);
    Win32Event event;
    while (TakeWin32Event(&event)) {
    }
    const auto start = std::chrono::steady_clock::now();
    PresentDirectDrawFrame(frame.data(), kWidth, viewport);
    const auto took = std::chrono::steady_clock::now() - start;
    if (i >= kWarmUp) micros.push_back(std::chrono::duration<double, std::micro>(took).count());
  }
  CloseDirectDrawScreen();
  std::sort(micros.begin(), micros.end());
  std::printf("Windows present step under Wine, %d presents: median %.0f us, 90%% %.0f us\n", kPresents,
              micros[micros.size() / 2], micros[micros.size() * 9 / 10]);
  return 0;
}
