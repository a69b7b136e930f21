#include "platform/shared/frame_scale.h"

#include "platform/shared/widen_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// SharpFilteredPixels: the whole factor is the smallest that leaves every
// frame pixel at least one screen row and column of its own colour, so a line
// one pixel thin (the bar of an 8) never fades into its neighbours.
constexpr int kLargestPrescale = 4;

// The window's pixels are 0xXXRRGGBB words.
constexpr PixelBytes kXrgb = PixelBytes::BlueFirst;

constexpr uint32_t kWeightOne = 256;
constexpr size_t kCacheLineBytes = 64;

#if defined(__x86_64__) || defined(__i386__)
constexpr int kWide = 32;
// Asked during static initialisation, so the feature table is filled first.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool kHasAvx2 = false;
#endif

// One vector of pixels blended, (a * (256 - w) + b * w) / 256 for each byte:
// blue and red in the low bytes of the 16-bit lanes, green and opacity in the
// high ones, where the sum never passes 16 bits. `weights` holds each pixel's
// weight twice, once for each of its lanes.
template <int V>
__attribute__((always_inline)) inline void BlendSpan(const uint32_t* a, const uint32_t* b, const uint16_t* weights,
                                                     uint32_t* out) {
  using Lanes = typename Vectors<V>::Lanes;
  Lanes first, second, weight;
  std::memcpy(&first, a, V);
  std::memcpy(&second, b, V);
  std::memcpy(&weight, weights, V);
  const Lanes keep = uint16_t{kWeightOne} - weight;
  const Lanes blueRed = ((first & 0xFF) * keep + (second & 0xFF) * weight) >> 8;
  const Lanes greenOpacity = ((first >> 8) * keep + (second >> 8) * weight) & 0xFF00;
  const Lanes mixed = blueRed | greenOpacity;
  std::memcpy(out, &mixed, V);
}

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8 & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

// Where each screen pixel of a span of `span` pixels samples a frame span of
// `frameSpan` pixels prescaled by `factor` and filtered.
void MakeScaleTaps(std::vector<ScaleTap>& taps, int span, int frameSpan, int factor) {
  taps.resize(static_cast<size_t>(span));
  const double step = double(frameSpan) * factor / span;
  const int last = frameSpan * factor - 1;
  for (int i = 0; i < span; ++i) {
    const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(last));
    const int texel = std::min(static_cast<int>(at), last);
    const int next = std::min(texel + 1, last);
    ScaleTap& tap = taps[static_cast<size_t>(i)];
    tap.first = texel / factor;
    tap.second = next / factor;
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint32_t>(std::lround((at - texel) * kWeightOne));
  }
}

// In a row's `across`: the widened frame row, the neighbour the last pixel's
// blend reads, and the blends.
constexpr size_t kBlendsAt = kScreenWidth + kPixelsPerPick;

// A pick block's own frame pixels start no later than this, so that its
// eight neighbours are inside the row.
constexpr int kLastPickBase = kScreenWidth - kPixelsPerPick;

void PickColumns(const FilteredScale& scale, const uint32_t* across, uint32_t* target) {
  for (size_t x = 0; x < scale.columnPixel.size(); ++x) target[x] = across[scale.columnPixel[x]];
}

#if defined(__x86_64__) || defined(__i386__)
// Each block of eight columns takes its pixels from the eight widened frame
// pixels from its base on and the eight blends after them, by one permute of
// each and a select.
__attribute__((target("avx2"))) inline void PickColumnsWide(const FilteredScale& scale, const uint32_t* across,
                                                            uint32_t* target) {
  for (const PickBlock& block : scale.pickBlocks) {
    const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block.index)));
    const __m256i plain = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(across + block.base));
    const __m256i blends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(across + kBlendsAt + block.base));
    // Bit 3 of an index, moved to the sign bit, picks the blend.
    const __m256 fromBlends = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
    const __m256 picked = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(plain, index)),
                                           _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(blends, index)), fromBlends);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + block.x), _mm256_castps_si256(picked));
  }
}
#endif

// One frame row scaled across the viewport: the frame row widened, the blend
// at each pair of neighbours computed together, then each column picked.
template <int V>
__attribute__((always_inline)) inline void ScaleRowAcross(FilteredScale& scale, const uint16_t* source,
                                                          uint32_t* target) {
  uint32_t* across = scale.across.data();
  const uint16_t* weights = scale.blendWeights.data();
  WidenSpans<V, kXrgb>(source, across, kScreenWidth);
  for (size_t x = 0; x < size_t{kScreenWidth}; x += Vectors<V>::kPixels)
    BlendSpan<V>(across + x, across + x + 1, weights + 2 * x, across + kBlendsAt + x);
#if defined(__x86_64__) || defined(__i386__)
  if constexpr (V == kWide) {
    PickColumnsWide(scale, across, target);
    return;
  }
#endif
  PickColumns(scale, across, target);
}

template <int V>
__attribute__((always_inline)) inline const uint32_t* ScaledRow(FilteredScale& scale, const uint16_t* pixels,
                                                                int pitchPixels, int row, std::vector<uint32_t>& cache,
                                                                int& cachedRow) {
  if (cachedRow != row) {
    ScaleRowAcross<V>(scale, pixels + row * pitchPixels, cache.data());
    cachedRow = row;
  }
  return cache.data();
}

template <int V>
__attribute__((always_inline)) inline void BlendRows(const uint32_t* above, const uint32_t* below, uint32_t weight,
                                                     uint32_t* out, size_t width) {
  uint16_t weights[Vectors<V>::kLanes];
  std::fill_n(weights, Vectors<V>::kLanes, static_cast<uint16_t>(weight));
  size_t x = 0;
  for (; x + Vectors<V>::kPixels <= width; x += Vectors<V>::kPixels)
    BlendSpan<V>(above + x, below + x, weights, out + x);
  for (; x < width; ++x) out[x] = Blend(above[x], below[x], weight);
}

// The output rows this far ahead are fetched while the rows before them are
// worked out, so that writing them does not wait on memory.
constexpr size_t kRowsFetchedAhead = 2;

template <int V>
__attribute__((always_inline)) inline void DrawFilteredRows(FilteredScale& scale, const uint16_t* pixels,
                                                            int pitchPixels, uint8_t* target, int pitch) {
  const size_t rowBytes = static_cast<size_t>(scale.width) * sizeof(uint32_t);
  scale.rowAboveIndex = scale.rowBelowIndex = -1;
  for (size_t y = 0; y < scale.rows.size(); ++y) {
    const ScaleTap& tap = scale.rows[y];
    auto* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
    if (y + kRowsFetchedAhead < scale.rows.size()) {
      const uint8_t* ahead = target + (y + kRowsFetchedAhead) * static_cast<size_t>(pitch);
      for (size_t at = 0; at < rowBytes; at += kCacheLineBytes) __builtin_prefetch(ahead + at, 1);
    }
    // The two rows go to whichever cache does not hold the other one.
    if (scale.rowBelowIndex == tap.first) {
      std::swap(scale.rowAbove, scale.rowBelow);
      std::swap(scale.rowAboveIndex, scale.rowBelowIndex);
    }
    const uint32_t* above = ScaledRow<V>(scale, pixels, pitchPixels, tap.first, scale.rowAbove, scale.rowAboveIndex);
    if (tap.weight == 0) {
      std::memcpy(out, above, rowBytes);
      continue;
    }
    const uint32_t* below = ScaledRow<V>(scale, pixels, pitchPixels, tap.second, scale.rowBelow, scale.rowBelowIndex);
    BlendRows<V>(above, below, tap.weight, out, static_cast<size_t>(scale.width));
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void DrawFilteredRowsWide(FilteredScale& scale, const uint16_t* pixels, int pitchPixels,
                                                          uint8_t* target, int pitch) {
  DrawFilteredRows<kWide>(scale, pixels, pitchPixels, target, pitch);
}
#endif

// The pick blocks of eight columns, each from the frame pixels at most seven
// after its base; false where a block spans more (a viewport well below the
// frame's size) or the viewport is narrower than a block. The last
// block overlaps the one before it where the width is not a whole number of
// blocks: picking a column twice gives the same pixel.
bool MakePickBlocks(FilteredScale& scale) {
  scale.pickBlocks.clear();
  const int width = static_cast<int>(scale.columnPixel.size());
  if (width < kPixelsPerPick) return false;
  for (int x = 0;; x += kPixelsPerPick) {
    PickBlock block;
    block.x = static_cast<uint16_t>(std::min(x, width - kPixelsPerPick));
    const auto framePixel = [&](int column) {
      const int at = scale.columnPixel[static_cast<size_t>(block.x + column)];
      return at >= static_cast<int>(kBlendsAt) ? at - static_cast<int>(kBlendsAt) : at;
    };
    block.base = static_cast<uint16_t>(std::min(framePixel(0), kLastPickBase));
    for (int column = 0; column < kPixelsPerPick; ++column) {
      const int offset = framePixel(column) - block.base;
      if (offset < 0 || offset >= kPixelsPerPick) {
        scale.pickBlocks.clear();
        return false;
      }
      const bool blended = scale.columnPixel[static_cast<size_t>(block.x + column)] >= kBlendsAt;
      block.index[column] = static_cast<uint8_t>(offset | (blended ? kPickFromBlends : 0));
    }
    scale.pickBlocks.push_back(block);
    if (block.x + kPixelsPerPick >= width) return true;
  }
}

}  // namespace

int PrescaleFor(const FrameViewport& viewport) {
  const double scale = viewport.width / double(kScreenWidth);
  if (scale <= 1.0) return 1;
  // A pixel keeps (k - 1) / k of its width unblended; a screen pixel is 1 / scale wide.
  const int factor = static_cast<int>(std::ceil(scale / (scale - 1.0) - 1e-9));
  return std::clamp(factor, kSmallestWholeFactor, kLargestPrescale);
}

void WidenRow(const uint16_t* source, uint32_t* target, int width) {
  WidenSpans<kNarrow, kXrgb>(source, target, width);
}

void PrepareFilteredScale(FilteredScale& scale, const FrameViewport& viewport) {
  const int factor = PrescaleFor(viewport);
  std::vector<ScaleTap> columns;
  MakeScaleTaps(columns, viewport.width, kScreenWidth, factor);
  MakeScaleTaps(scale.rows, viewport.height, kScreenHeight, factor);
  scale.width = viewport.width;
  scale.columnPixel.clear();
  scale.blendWeights.assign(2 * size_t{kScreenWidth}, 0);
  for (const ScaleTap& tap : columns) {
    // A blend is always of a pixel and the next one.
    if (tap.weight == 0) {
      scale.columnPixel.push_back(static_cast<uint16_t>(tap.first));
      continue;
    }
    scale.columnPixel.push_back(static_cast<uint16_t>(kBlendsAt + tap.first));
    std::fill_n(&scale.blendWeights[2 * size_t(tap.first)], 2, static_cast<uint16_t>(tap.weight));
  }
  scale.across.assign(kBlendsAt + kScreenWidth, 0);
  scale.rowAbove.resize(static_cast<size_t>(viewport.width));
  scale.rowBelow.resize(static_cast<size_t>(viewport.width));
  scale.wide = MakePickBlocks(scale) && kHasAvx2;
}

void DrawFilteredFrame(FilteredScale& scale, const uint16_t* pixels, int pitchPixels, uint8_t* target, int pitch) {
#if defined(__x86_64__) || defined(__i386__)
  if (scale.wide) {
    DrawFilteredRowsWide(scale, pixels, pitchPixels, target, pitch);
    return;
  }
#endif
  DrawFilteredRows<kNarrow>(scale, pixels, pitchPixels, target, pitch);
}

void DrawWholeFrame(const uint16_t* pixels, int pitchPixels, int factor, uint8_t* target, int pitch) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* source = pixels + y * pitchPixels;
    auto* first = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * factor * pitch);
    if (factor == 1) {
      WidenRow(source, first, kScreenWidth);
    } else if (factor == 2) {
      for (int x = 0; x < kScreenWidth; ++x) first[2 * x] = first[2 * x + 1] = WidenPixel<kXrgb>(source[x]);
    } else {
      for (int x = 0; x < kScreenWidth; ++x) std::fill_n(first + x * factor, factor, WidenPixel<kXrgb>(source[x]));
    }
    for (int copy = 1; copy < factor; ++copy)
      std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<size_t>(copy) * pitch, first,
                  static_cast<size_t>(kScreenWidth) * factor * sizeof(uint32_t));
  }
}
