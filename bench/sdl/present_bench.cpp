// The present step on the real backend: a finished 640 x 480 frame to the
// screen, scaled to whatever desktop the display has. Run under Xvfb at the
// screen sizes of interest (make bench does 640 x 480 and 1920 x 1080).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

Window* OpenWindow() {
  static Window* window = [] {
    WindowClass windowClass;
    windowClass.className = "zorpa bench";
    RegisterClassA(&windowClass);
    Window* w = CreateWindowExA("zorpa bench", "zorpa bench", 640, 480);
    if (w != nullptr) {
      ShowWindow(w, 1);
      if (!OpenSdlDisplay(w, 640, 480)) w = nullptr;
    }
    return w;
  }();
  return window;
}

void PresentFrame(benchmark::State& state) {
  if (OpenWindow() == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<uint16_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  Message message;
  for (auto _ : state) {
    PresentSdlFrame(frame.data(), 640, 480, 640);
    PeekMessageA(&message);  // keep the window's events flowing as the game does
  }
}
BENCHMARK(PresentFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
