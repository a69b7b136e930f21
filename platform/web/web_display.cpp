// The display in a browser page: each finished frame is widened to the RGBA
// bytes a canvas takes and handed to the page, which draws it at 640 x 480;
// the page's style scales the canvas, so the pixels here are the frame's own.
#include <cstdint>

#include "platform/shared/surface.h"
#include "platform/web/web_host.h"

extern "C" void zorpa_web_present(const uint8_t* pixels);

namespace {

// Kept for the life of the page, so presenting allocates nothing.
uint32_t canvasPixels[kScreenWidth * kScreenHeight];

// Widens each 565 channel by repeating its top bits, so black stays black and
// white white; bytes R, G, B, A in memory order, as the canvas reads them.
inline uint32_t WidenPixel(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((r << 3) | (r >> 2));
}

bool OpenWebDisplay(Window*, int, int) { return true; }

void PresentWebFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (width > kScreenWidth) width = kScreenWidth;
  if (height > kScreenHeight) height = kScreenHeight;
  for (int y = 0; y < height; ++y) {
    const uint16_t* from = pixels + y * pitchPixels;
    uint32_t* to = canvasPixels + y * kScreenWidth;
    for (int x = 0; x < width; ++x) to[x] = WidenPixel(from[x]);
  }
  zorpa_web_present(reinterpret_cast<const uint8_t*>(canvasPixels));
}

void CloseWebDisplay() {}

constexpr HostDisplayCalls kWebDisplay = {OpenWebDisplay, PresentWebFrame, CloseWebDisplay};

}  // namespace

const HostDisplayCalls* WebDisplay() { return &kWebDisplay; }
