// The CPU scaler against the picture it must make, written the plain way: each
// screen pixel from its frame pixels, widened, blended across, then down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/shared/frame_scale.h"

namespace {

uint32_t Widened(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t Mixed(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (((a >> shift & 255) * (256 - weight) + (b >> shift & 255) * weight) >> 8) << shift;
  return out;
}

struct Sample {
  int first, second;
  uint32_t weight;
};

// Linear filtering of the frame enlarged `factor` times by nearest sampling,
// at screen pixel centres, in 256ths.
Sample SampleAt(int i, int span, int frameSpan, int factor) {
  const double step = double(frameSpan) * factor / span;
  const int last = frameSpan * factor - 1;
  const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(last));
  const int texel = std::min(int(at), last);
  const int first = texel / factor, second = std::min(texel + 1, last) / factor;
  return {first, second, first == second ? 0u : uint32_t(std::lround((at - texel) * 256))};
}

std::vector<uint16_t> NoiseFrame(int pitchPixels, uint32_t seed) {
  std::vector<uint16_t> frame(size_t(pitchPixels) * kScreenHeight);
  for (uint16_t& pixel : frame) {
    seed = seed * 1664525u + 1013904223u;
    pixel = uint16_t(seed >> 16);
  }
  return frame;
}

constexpr uint32_t kUntouched = 0x12345678;

// A target with a margin of pixels the scale must not write on every side.
struct Target {
  int width, height, pitchPixels;
  std::vector<uint32_t> pixels;
  Target(int w, int h) : width(w), height(h), pitchPixels(w + 7), pixels(size_t(w + 7) * (h + 2), kUntouched) {}
  uint8_t* Origin() { return reinterpret_cast<uint8_t*>(&pixels[size_t(pitchPixels) + 3]); }
  uint32_t At(int x, int y) const { return pixels[size_t(y + 1) * pitchPixels + 3 + x]; }
  int Pitch() const { return pitchPixels * 4; }
  bool MarginUntouched() const {
    for (int y = -1; y <= height; ++y)
      for (int x = -3; x < pitchPixels - 3; ++x)
        if ((y < 0 || y >= height || x < 0 || x >= width) && pixels[size_t(y + 1) * pitchPixels + 3 + x] != kUntouched)
          return false;
    return true;
  }
};

// Viewports of the desktops players have below twice the frame's size (the
// laptop's 1366 x 768 gives 1024 x 768), odd sizes whose rows end mid-vector,
// and ones smaller than the frame, where eight columns span more than eight
// frame pixels and are never picked by blocks. Each is drawn as this
// processor draws it (with AVX2 where it has it) and the plain way.
TEST(FrameScale, FilteredFrameMatchesThePlainFilterPixelForPixel) {
  struct Case {
    FrameViewport viewport;
    bool pickedByBlocks;
  };
  const Case cases[] = {{{0, 0, 1024, 768}, true}, {{0, 0, 800, 600}, true},  {{0, 0, 960, 720}, true},
                        {{0, 0, 1200, 900}, true}, {{0, 0, 1279, 959}, true}, {{0, 0, 853, 640}, true},
                        {{0, 0, 641, 481}, true},  {{0, 0, 500, 375}, false}, {{0, 0, 400, 300}, false}};
  const int framePitch = kScreenWidth + 5;
  const std::vector<uint16_t> frame = NoiseFrame(framePitch, 7);
  FilteredScale scale;
  for (const auto& [viewport, pickedByBlocks] : cases)
    for (bool plain : {false, true}) {
      SCOPED_TRACE(testing::Message() << viewport.width << " x " << viewport.height << (plain ? ", plain" : ""));
      const int factor = PrescaleFor(viewport);
      Target target(viewport.width, viewport.height);
      PrepareFilteredScale(scale, viewport);
      EXPECT_EQ(!scale.pickBlocks.empty(), pickedByBlocks);
      if (plain) scale.wide = false;
      DrawFilteredFrame(scale, frame.data(), framePitch, target.Origin(), target.Pitch());
      int wrong = 0;
      for (int y = 0; y < viewport.height; ++y) {
        const Sample down = SampleAt(y, viewport.height, kScreenHeight, factor);
        for (int x = 0; x < viewport.width; ++x) {
          const Sample across = SampleAt(x, viewport.width, kScreenWidth, factor);
          const auto rowAcross = [&](int row) {
            const uint16_t* source = &frame[size_t(row) * framePitch];
            return Mixed(Widened(source[across.first]), Widened(source[across.second]), across.weight);
          };
          const uint32_t expected = Mixed(rowAcross(down.first), rowAcross(down.second), down.weight);
          if (target.At(x, y) != expected && ++wrong <= 3)
            ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << target.At(x, y) << " not " << expected;
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_TRUE(target.MarginUntouched());
    }
}

TEST(FrameScale, WholeFactorMakesSquaresOfEachWidenedPixel) {
  const std::vector<uint16_t> frame = NoiseFrame(kScreenWidth, 11);
  for (int factor : {1, 2, 3}) {
    SCOPED_TRACE(factor);
    Target target(kScreenWidth * factor, kScreenHeight * factor);
    DrawWholeFrame(frame.data(), kScreenWidth, factor, target.Origin(), target.Pitch());
    int wrong = 0;
    for (int y = 0; y < target.height; ++y)
      for (int x = 0; x < target.width; ++x)
        wrong += target.At(x, y) != Widened(frame[size_t(y / factor) * kScreenWidth + x / factor]);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(target.MarginUntouched());
  }
}

}  // namespace
