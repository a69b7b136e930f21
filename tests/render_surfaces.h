// Surfaces made by the tests themselves, so each picture's pixels say where
// they came from and a wrong cell or a stray pixel is seen at once.
#pragma once
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "platform/shared/surface.h"

// Surfaces made through one fixture are released at its end.
struct TestSurfaces {
  DirectDraw* directDraw = nullptr;
  std::vector<Surface*> made;

  TestSurfaces() { DirectDrawCreate(&directDraw); }
  ~TestSurfaces() {
    for (Surface* surface : made) Release(surface);
    Release(directDraw);
  }

  Surface* Make(int width, int height) {
    Surface* surface = CreatePlainSurface(directDraw, width, height);
    made.push_back(surface);
    return surface;
  }

  Surface* MakeFilled(int width, int height, uint16_t value) {
    Surface* surface = Make(width, height);
    surface->pixels.assign(surface->pixels.size(), value);
    return surface;
  }

  // Every pixel different and never 0: 1 + x + y * width (small sheets only).
  Surface* MakeNumbered(int width, int height) {
    Surface* surface = Make(width, height);
    for (size_t i = 0; i < surface->pixels.size(); ++i) surface->pixels[i] = static_cast<uint16_t>(i + 1);
    return surface;
  }
};

inline void KeyBlack(Surface* surface) {
  const ColorKey key{0, 0};
  SetColorKey(surface, DDCKEY_SRCBLT, &key);
}

inline uint16_t PixelAt(const Surface* surface, int x, int y) {
  return surface->pixels[static_cast<size_t>(y) * surface->width + x];
}
