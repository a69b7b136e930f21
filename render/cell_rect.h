// Rectangles for the drawing routines, worked out in 64 bits: callers pass
// positions and sizes straight from the game record, and a cell far off the
// surface must come out as "not drawn" rather than wrap around onto it.
#pragma once
#include <cstdint>
#include <limits>

#include "platform/shared/surface.h"

// False when a corner does not fit a surface coordinate; such a cell can lie
// inside no surface, so the caller skips its blit.
inline bool MakeCellRect(int64_t left, int64_t top, int64_t right, int64_t bottom, Rect* rect) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  for (int64_t v : {left, top, right, bottom}) {
    if (v < kLow || v > kHigh) return false;
  }
  *rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
               static_cast<int32_t>(bottom)};
  return true;
}

// One blit of a cell; results are ignored, as everywhere in drawing.
inline void BltCell(Surface* dst, int64_t left, int64_t top, int64_t right, int64_t bottom, Surface* src,
                    int64_t srcLeft, int64_t srcTop, int64_t srcRight, int64_t srcBottom, uint32_t flags) {
  Rect d;
  Rect s;
  if (!MakeCellRect(left, top, right, bottom, &d) || !MakeCellRect(srcLeft, srcTop, srcRight, srcBottom, &s)) return;
  Blt(dst, &d, src, &s, flags);
}
