// The finished 640 x 480 RGB565 frame widened to 32-bit XRGB and scaled into
// a window's pixels on the CPU: for a host that draws the window's memory
// itself rather than handing the frame to a GPU. Plain memory in, plain
// memory out, so every host and the tests share one picture.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"

// EvenPixels: from twice the frame's size up, the frame is scaled by the
// largest whole factor that fits, each pixel a square of whole screen pixels
// (FrameViewportIn). Below that, a whole factor would leave a 640 x 480 frame
// in a much larger window, so the frame fills it: enlarged by this whole
// factor with nearest sampling, then to the window's scale with linear
// filtering, which keeps every pixel the same size and softens only its edges.
int PrescaleFor(const FrameViewport& viewport);

// One row of 565 pixels widened to XRGB, each channel by repeating its top
// bits, so black stays black and white white.
void WidenRow(const uint16_t* source, uint32_t* target, int width);

// The frame at a whole factor: each frame pixel a square of `factor` screen
// pixels, from `target` on, `pitch` bytes a row.
void DrawWholeFrame(const uint16_t* pixels, int pitchPixels, int factor, uint8_t* target, int pitch);

// One screen column's (or row's) sample of the frame: between frame pixels
// `first` and `second`, `weight` 256ths of the way.
struct ScaleTap {
  int first = 0;
  int second = 0;
  uint32_t weight = 0;
};

// Eight screen columns picked at once: from the eight widened frame pixels
// from `base` on, or (with kPickFromBlends) from the blends after them.
constexpr int kPixelsPerPick = 8;
constexpr uint8_t kPickFromBlends = 8;
struct PickBlock {
  uint16_t x = 0;  // the first column
  uint16_t base = 0;
  uint8_t index[kPixelsPerPick] = {};  // each column's frame pixel after `base`
};

// What the filtered scale keeps between frames, made once for a viewport's
// size. Across a row, most screen columns show one frame pixel as it is; the
// others blend two neighbours, and below twice the frame's size no two columns
// blend the same pair. So a row is scaled as: the frame row widened, the blend
// at each pair of neighbours computed together, then each column picked.
struct FilteredScale {
  std::vector<ScaleTap> rows;
  int width = 0;
  // Where each column's pixel is in `across`: a widened frame pixel, or at
  // kBlendsAt on the blend of a frame pixel with the next one.
  std::vector<uint16_t> columnPixel;
  // The same, block by block, where every block's pixels lie within eight
  // frame pixels (a viewport about the frame's size or larger).
  std::vector<PickBlock> pickBlocks;
  // Drawn with AVX2 vectors and picked by blocks: where the processor has
  // AVX2 and the blocks could be made. Pixel for pixel the same either way; a
  // test clears it to check the plain path.
  bool wide = false;
  // The weight of the blend after each frame pixel, once for each of a
  // pixel's two 16-bit lanes; 0 where no column blends there.
  std::vector<uint16_t> blendWeights;
  std::vector<uint32_t> across;              // one row's widened and blended pixels
  std::vector<uint32_t> rowAbove, rowBelow;  // two frame rows scaled across
  int rowAboveIndex = -1, rowBelowIndex = -1;
};

// Made when the viewport's size changes, never frame by frame; for a viewport
// below twice the frame's size.
void PrepareFilteredScale(FilteredScale& scale, const FrameViewport& viewport);
// The frame filtered to the prepared viewport's size, from `target` on.
void DrawFilteredFrame(FilteredScale& scale, const uint16_t* pixels, int pitchPixels, uint8_t* target, int pitch);
