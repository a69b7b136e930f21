// The frame's 565 pixels widened to 8 bits a channel, each channel by
// repeating its top bits, so black stays black and white white: a vector of
// pixels at a time, the rest one by one. Written once for the CPU scaler
// (bytes B, G, R, A in memory, 0xAARRGGBB words) and the page's canvas (bytes
// R, G, B, A). Header only, so each caller builds it for its own vectors.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

// The kernels work on vectors of V bytes, types of the compiler's own: 16
// everywhere (SSE2, NEON, wasm), 32 where an x86 processor has AVX2, asked at
// run time. Each takes and gives memory, so no vector crosses a call.
template <int V>
struct Vectors {
  typedef uint16_t Lanes __attribute__((vector_size(V)));
  static constexpr int kLanes = V / 2;
  static constexpr int kPixels = V / 4;  // 32-bit pixels in one vector
};
constexpr int kNarrow = 16;

// Which channel a widened pixel keeps in its lowest byte in memory.
enum class PixelBytes { BlueFirst, RedFirst };

template <PixelBytes Order>
inline uint32_t WidenPixel(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  const uint32_t red = (r << 3) | (r >> 2), green = (g << 2) | (g >> 4), blue = (b << 3) | (b >> 2);
  if constexpr (Order == PixelBytes::BlueFirst) return 0xFF000000u | (red << 16) | (green << 8) | blue;
  else return 0xFF000000u | (blue << 16) | (green << 8) | red;
}

// Widened pixels, the 16-bit lanes of `low` (the two lower bytes) and `high`
// (the two upper bytes) taken in turn.
template <int V, size_t... I>
__attribute__((always_inline)) inline void StoreInterleaved(const typename Vectors<V>::Lanes& low,
                                                            const typename Vectors<V>::Lanes& high, uint32_t* target,
                                                            std::index_sequence<I...>) {
  constexpr int n = Vectors<V>::kLanes;
  const typename Vectors<V>::Lanes first = __builtin_shufflevector(low, high, ((I % 2) * n + I / 2)...);
  const typename Vectors<V>::Lanes second = __builtin_shufflevector(low, high, ((I % 2) * n + I / 2 + n / 2)...);
  std::memcpy(target, &first, V);
  std::memcpy(target + Vectors<V>::kPixels, &second, V);
}

// One vector of frame pixels widened: a channel's top bits repeated below it
// is the channel times 33 (or 65) shifted down.
template <int V, PixelBytes Order>
__attribute__((always_inline)) inline void WidenSpan(const uint16_t* source, uint32_t* target) {
  using Lanes = typename Vectors<V>::Lanes;
  Lanes pixels;
  std::memcpy(&pixels, source, V);
  const Lanes red = ((pixels >> 11) * 33) >> 2;
  const Lanes green = (((pixels >> 5) & 63) * 65) >> 4;
  const Lanes blue = ((pixels & 31) * 33) >> 2;
  const Lanes first = Order == PixelBytes::BlueFirst ? blue : red;
  const Lanes third = Order == PixelBytes::BlueFirst ? red : blue;
  StoreInterleaved<V>((green << 8) | first, third | 0xFF00, target, std::make_index_sequence<Vectors<V>::kLanes>{});
}

template <int V, PixelBytes Order>
__attribute__((always_inline)) inline void WidenSpans(const uint16_t* source, uint32_t* target, int width) {
  int x = 0;
  for (; x + Vectors<V>::kLanes <= width; x += Vectors<V>::kLanes) WidenSpan<V, Order>(source + x, target + x);
  for (; x < width; ++x) target[x] = WidenPixel<Order>(source[x]);
}
