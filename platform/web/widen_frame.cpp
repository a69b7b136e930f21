// Eight pixels at a time with wasm's 128-bit vectors: the page's own share of
// each frame is mostly this widening, and the scalar loop costs ten times as
// much. The page checks for the vectors before it loads the game.
#include "platform/web/widen_frame.h"

#include <wasm_simd128.h>

namespace {

inline uint32_t WidenPixel(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((r << 3) | (r >> 2));
}

constexpr int kVectorPixels = 8;

}  // namespace

void WidenRowToCanvas(const uint16_t* from, uint32_t* to, int width) {
  const v128_t top5 = wasm_i16x8_splat(0xF8), top6 = wasm_i16x8_splat(0xFC);
  const v128_t low2 = wasm_i16x8_splat(3), low3 = wasm_i16x8_splat(7);
  const v128_t opaque = wasm_i16x8_splat(static_cast<int16_t>(0xFF00));
  int x = 0;
  for (; x + kVectorPixels <= width; x += kVectorPixels) {
    const v128_t p = wasm_v128_load(from + x);
    // Each channel's bits moved to the top of a byte, and its top bits again below them.
    const v128_t r = wasm_v128_or(wasm_v128_and(wasm_u16x8_shr(p, 8), top5), wasm_u16x8_shr(p, 13));
    const v128_t g = wasm_v128_or(wasm_v128_and(wasm_u16x8_shr(p, 3), top6), wasm_v128_and(wasm_u16x8_shr(p, 9), low2));
    const v128_t b = wasm_v128_or(wasm_v128_and(wasm_i16x8_shl(p, 3), top5), wasm_v128_and(wasm_u16x8_shr(p, 2), low3));
    // Bytes R G and B A of each pixel, then the two interleaved.
    const v128_t rg = wasm_v128_or(r, wasm_i16x8_shl(g, 8));
    const v128_t ba = wasm_v128_or(b, opaque);
    wasm_v128_store(to + x, wasm_i16x8_shuffle(rg, ba, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(to + x + 4, wasm_i16x8_shuffle(rg, ba, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  for (; x < width; ++x) to[x] = WidenPixel(from[x]);
}
