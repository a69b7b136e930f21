// The present step on the real host: a finished 640 x 480 frame to the
// screen, scaled to whatever desktop the display has, at the game's pace of a
// frame every 21 ms. Reports the wall time of each present and what every
// thread of the process spent per frame, the display library's helpers
// included. Run on an X server of the size of interest with the present path
// chosen as a player would (SDL_RENDER_DRIVER); make bench runs each path at
// 640 x 480 and 1920 x 1080. The one argument names the path in the report.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/thread_cpu.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::milliseconds(21);
constexpr int kWarmUpFrames = 50;
constexpr int kMeasuredFrames = 300;

Window* OpenWindow() {
  WindowClass windowClass;
  windowClass.className = "zorpa bench";
  RegisterClassA(&windowClass);
  Window* window = CreateWindowExA("zorpa bench", "zorpa bench", kScreenWidth, kScreenHeight);
  if (window == nullptr) return nullptr;
  ShowWindow(window, 1);
  return OpenSdlDisplay(window, kScreenWidth, kScreenHeight) ? window : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "default";
  if (OpenWindow() == nullptr) {
    std::printf("  %-10s no display\n", path);
    return 1;
  }
  std::vector<uint16_t> frame(kScreenWidth * kScreenHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 2654435761u >> 16);

  Message message;
  std::vector<double> wall;
  std::vector<ThreadCpu> before;
  Clock::time_point due = Clock::now();
  for (int n = 0; n < kWarmUpFrames + kMeasuredFrames; ++n) {
    if (n == kWarmUpFrames) before = ReadThreadCpu(getpid());
    const Clock::time_point start = Clock::now();
    PresentSdlFrame(frame.data(), kScreenWidth, kScreenHeight, kScreenWidth);
    if (n >= kWarmUpFrames) wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // The window's events flow as in the game; a quit (SDL turns SIGTERM into
    // one) ends the run.
    while (PeekMessageA(&message)) {
      GetMessageA(&message);
      if (message.message == WM_QUIT || message.message == WM_DESTROY) return 1;
    }
    due += kFrameInterval;
    std::this_thread::sleep_until(due);
  }
  const std::vector<ThreadGroup> groups = SpentBetween(getpid(), before, ReadThreadCpu(getpid()));
  std::sort(wall.begin(), wall.end());

  const double frames = static_cast<double>(kMeasuredFrames);
  const double seconds = frames * std::chrono::duration<double>(kFrameInterval).count();
  double whole = 0;
  for (const ThreadGroup& group : groups) whole += group.seconds;
  std::printf("  %-10s present wall median %6.3f ms  p95 %6.3f;  CPU per frame: process %6.3f ms (%5.1f %% of a core)",
              path, wall[wall.size() / 2], wall[wall.size() * 95 / 100], 1e3 * whole / frames, 100 * whole / seconds);
  std::printf("  threads %zu\n", [&] {
    size_t count = 0;
    for (const ThreadGroup& group : groups) count += static_cast<size_t>(group.threads);
    return count;
  }());
  for (const ThreadGroup& group : groups) {
    if (group.name == "main" || group.seconds > 0) {
      std::printf("  %10s   %-16s x%-3d %6.3f ms/frame (%5.1f %% of a core), busiest %6.3f\n", "", group.name.c_str(),
                  group.threads, 1e3 * group.seconds / frames, 100 * group.seconds / seconds,
                  1e3 * group.busiest / frames);
    }
  }
  CloseSdlDisplay();
  return 0;
}
