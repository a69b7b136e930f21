#include "platform/shared/frame_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// SharpFilteredPixels: the whole factor is the smallest that leaves every
// frame pixel at least one screen row and column of its own colour, so a line
// one pixel thin (the bar of an 8) never fades into its neighbours.
constexpr int kLargestPrescale = 4;

constexpr uint32_t kWeightOne = 256;

inline uint32_t WidenPixel(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return 0xFF000000u | (r << 19) | ((r >> 2) << 16) | (g << 10) | ((g >> 4) << 8) | (b << 3) | (b >> 2);
}

// Vector arithmetic, cheaper than looking every pixel up in a 256 KB table.
using Pixels8 = uint16_t __attribute__((vector_size(16)));
constexpr int kWidenRun = 8;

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

// Four pixels at a time, each byte blended in a 16-bit lane:
// (a * (256 - w) + b * w) / 256, which never exceeds 16 bits. Vector types of
// the compiler's own, so each target gets its widest form, or plain code.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Lanes16 = uint16_t __attribute__((vector_size(32)));
constexpr int kPixelsPerVector = 4;

inline Bytes16 Load(const uint32_t* pixels) {
  Bytes16 bytes;
  std::memcpy(&bytes, pixels, sizeof bytes);
  return bytes;
}

inline void BlendFour(const uint32_t* a, const uint32_t* b, Lanes16 weight, uint32_t* out) {
  const Lanes16 mixed = (__builtin_convertvector(Load(a), Lanes16) * (uint16_t{kWeightOne} - weight) +
                         __builtin_convertvector(Load(b), Lanes16) * weight) >>
                        8;
  const Bytes16 bytes = __builtin_convertvector(mixed, Bytes16);
  std::memcpy(out, &bytes, sizeof bytes);
}

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8 & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

// In a row's `across`: the widened frame row, the neighbour the last pixel's
// blend reads, and the blends.
constexpr size_t kBlendsAt = kScreenWidth + kPixelsPerVector;

// One frame row scaled across the viewport.
void ScaleRowAcross(FilteredScale& scale, const uint16_t* source, uint32_t* target) {
  uint32_t* across = scale.across.data();
  const uint16_t* weights = scale.blendWeights.data();
  WidenRow(source, across, kScreenWidth);
  for (size_t x = 0; x < size_t{kScreenWidth}; x += kPixelsPerVector) {
    Lanes16 weight;
    std::memcpy(&weight, weights + 4 * x, sizeof weight);
    BlendFour(across + x, across + x + 1, weight, across + kBlendsAt + x);
  }
  for (size_t x = 0; x < scale.columnPixel.size(); ++x) target[x] = across[scale.columnPixel[x]];
}

const uint32_t* ScaledRow(FilteredScale& scale, const uint16_t* pixels, int pitchPixels, int row,
                          std::vector<uint32_t>& cache, int& cachedRow) {
  if (cachedRow != row) {
    ScaleRowAcross(scale, pixels + row * pitchPixels, cache.data());
    cachedRow = row;
  }
  return cache.data();
}

void BlendRows(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out, size_t width) {
  size_t x = 0;
  for (; x + kPixelsPerVector <= width; x += kPixelsPerVector)
    BlendFour(above + x, below + x, Lanes16{} + uint16_t(weight), out + x);
  for (; x < width; ++x) out[x] = Blend(above[x], below[x], weight);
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
  int x = 0;
  // Eight pixels at a time in 16-bit lanes: a channel's top bits repeated
  // below it is the channel times 33 (or 65) shifted down, and each pixel is
  // then two lanes, green and blue below, opacity and red above.
  for (; x + kWidenRun <= width; x += kWidenRun) {
    Pixels8 pixels;
    std::memcpy(&pixels, source + x, sizeof pixels);
    const Pixels8 red = ((pixels >> 11) * 33) >> 2;
    const Pixels8 green = (((pixels >> 5) & 63) * 65) >> 4;
    const Pixels8 blue = ((pixels & 31) * 33) >> 2;
    const Pixels8 low = (green << 8) | blue;
    const Pixels8 high = red | 0xFF00;
    const Pixels8 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
    const Pixels8 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
    std::memcpy(target + x, &first, sizeof first);
    std::memcpy(target + x + 4, &second, sizeof second);
  }
  for (; x < width; ++x) target[x] = WidenPixel(source[x]);
}

void PrepareFilteredScale(FilteredScale& scale, const FrameViewport& viewport) {
  const int factor = PrescaleFor(viewport);
  std::vector<ScaleTap> columns;
  MakeScaleTaps(columns, viewport.width, kScreenWidth, factor);
  MakeScaleTaps(scale.rows, viewport.height, kScreenHeight, factor);
  scale.width = viewport.width;
  scale.columnPixel.clear();
  scale.blendWeights.assign(4 * size_t{kScreenWidth}, 0);
  for (const ScaleTap& tap : columns) {
    // A blend is always of a pixel and the next one.
    if (tap.weight == 0) {
      scale.columnPixel.push_back(static_cast<uint16_t>(tap.first));
      continue;
    }
    scale.columnPixel.push_back(static_cast<uint16_t>(kBlendsAt + tap.first));
    std::fill_n(&scale.blendWeights[4 * size_t(tap.first)], 4, static_cast<uint16_t>(tap.weight));
  }
  scale.across.assign(kBlendsAt + kScreenWidth, 0);
  scale.rowAbove.resize(static_cast<size_t>(viewport.width));
  scale.rowBelow.resize(static_cast<size_t>(viewport.width));
}

void DrawFilteredFrame(FilteredScale& scale, const uint16_t* pixels, int pitchPixels, uint8_t* target, int pitch) {
  scale.rowAboveIndex = scale.rowBelowIndex = -1;
  for (size_t y = 0; y < scale.rows.size(); ++y) {
    const ScaleTap& tap = scale.rows[y];
    auto* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
    // The two rows go to whichever cache does not hold the other one.
    if (scale.rowBelowIndex == tap.first) {
      std::swap(scale.rowAbove, scale.rowBelow);
      std::swap(scale.rowAboveIndex, scale.rowBelowIndex);
    }
    const uint32_t* above = ScaledRow(scale, pixels, pitchPixels, tap.first, scale.rowAbove, scale.rowAboveIndex);
    if (tap.weight == 0) {
      std::memcpy(out, above, static_cast<size_t>(scale.width) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* below = ScaledRow(scale, pixels, pitchPixels, tap.second, scale.rowBelow, scale.rowBelowIndex);
    BlendRows(above, below, tap.weight, out, static_cast<size_t>(scale.width));
  }
}

void DrawWholeFrame(const uint16_t* pixels, int pitchPixels, int factor, uint8_t* target, int pitch) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* source = pixels + y * pitchPixels;
    auto* first = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * factor * pitch);
    if (factor == 1) {
      WidenRow(source, first, kScreenWidth);
    } else if (factor == 2) {
      for (int x = 0; x < kScreenWidth; ++x) first[2 * x] = first[2 * x + 1] = WidenPixel(source[x]);
    } else {
      for (int x = 0; x < kScreenWidth; ++x) std::fill_n(first + x * factor, factor, WidenPixel(source[x]));
    }
    for (int copy = 1; copy < factor; ++copy)
      std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<size_t>(copy) * pitch, first,
                  static_cast<size_t>(kScreenWidth) * factor * sizeof(uint32_t));
  }
}
