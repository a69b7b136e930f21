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

// What the filtered scale keeps between frames: the taps of a viewport's
// size, made once when the size changes, and two frame rows scaled across.
struct FilteredScale {
  std::vector<ScaleTap> columns, rows;
  std::vector<uint32_t> rowAbove, rowBelow;
  int rowAboveIndex = -1, rowBelowIndex = -1;
};

// Made when the viewport's size changes, never frame by frame.
void PrepareFilteredScale(FilteredScale& scale, const FrameViewport& viewport);
// The frame filtered to the prepared viewport's size, from `target` on.
void DrawFilteredFrame(FilteredScale& scale, const uint16_t* pixels, int pitchPixels, uint8_t* target, int pitch);
