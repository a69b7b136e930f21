// The CPU scaler the SDL host uses where the only GL is a software one: the
// game's menu frame widened and scaled into an image of the scaled frame's
// size, as the X11 present draws it, at the desktops players have. Each sample follows a sweep through memory larger
// than the caches, as a frame finds them after the game's sleep; the sizes
// take turns sample by sample, so all figures come from the same stretch of
// this shared machine's time. The goal: a filtered scale costs at most 1.5
// times the whole-factor path for each screen pixel written.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/frame_scale.h"
#include "render/display.h"
#include "screens/menu.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 200;
constexpr size_t kEvictionBytes = size_t{64} << 20;
constexpr double kGoalPerPixel = 1.5;

struct Desktop {
  const char* name;
  FrameViewport viewport;
  bool whole;
  std::vector<uint32_t> image;
  FilteredScale filtered;
  std::vector<double> ms;
};

std::vector<uint16_t> MenuFrame() {
  if (chdir(ZORPA_RUN_DIR) != 0) std::abort();
  HeadlessReset();
  game = GameState{};
  if (CreateMainWindow() == 0 || InitDirectDraw() == 0) std::abort();
  LoadImages();
  game.screen = Screen::Menu;
  MenuTick();
  return game.backBuffer->pixels;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::vector<uint16_t> frame = MenuFrame();
  std::vector<Desktop> desktops;
  for (const auto& [name, width, height] : {std::tuple{"1366x768", 1366, 768}, std::tuple{"1600x900", 1600, 900},
                                            std::tuple{"800x600", 800, 600}, std::tuple{"1920x1080", 1920, 1080}}) {
    Desktop& desktop = desktops.emplace_back();
    desktop.name = name;
    desktop.viewport = FrameViewportIn(width, height);
    desktop.whole = desktop.viewport.width % kScreenWidth == 0 && desktop.viewport.height % kScreenHeight == 0;
    desktop.image.assign(size_t(desktop.viewport.width) * desktop.viewport.height, 0);
    if (!desktop.whole) PrepareFilteredScale(desktop.filtered, desktop.viewport);
  }
  std::vector<uint8_t> sweep(kEvictionBytes, 1);
  for (int n = 0; n < kSamples; ++n) {
    for (Desktop& desktop : desktops) {
      for (size_t at = 0; at < sweep.size(); at += 64) sweep[at] = uint8_t(sweep[at] + 1);
      uint8_t* target = reinterpret_cast<uint8_t*>(desktop.image.data());
      const int pitch = desktop.viewport.width * 4;
      const Clock::time_point start = Clock::now();
      if (desktop.whole)
        DrawWholeFrame(frame.data(), kScreenWidth, desktop.viewport.width / kScreenWidth, target, pitch);
      else DrawFilteredFrame(desktop.filtered, frame.data(), kScreenWidth, target, pitch);
      desktop.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  const Desktop& whole = desktops.back();
  const double wholeNs = 1e6 * Median(whole.ms) / (double(whole.viewport.width) * whole.viewport.height);
  std::printf("CPU scale of the menu frame, median of %d samples, caches as a frame finds them:\n", kSamples);
  for (const Desktop& desktop : desktops) {
    const double ms = Median(desktop.ms);
    const double ns = 1e6 * ms / (double(desktop.viewport.width) * desktop.viewport.height);
    std::printf("  %-9s %4d x %-4d %-8s %6.3f ms a frame  %5.3f ns a pixel", desktop.name, desktop.viewport.width,
                desktop.viewport.height, desktop.whole ? "whole" : "filtered", ms, ns);
    if (desktop.whole) std::printf("\n");
    else
      std::printf("  %4.2fx the whole factor's a pixel (goal at most %.1fx)%s\n", ns / wholeNs, kGoalPerPixel,
                  ns / wholeNs <= kGoalPerPixel ? "" : "  MISSED");
  }
  return 0;
}
