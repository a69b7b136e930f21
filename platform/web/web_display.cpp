// The display in a browser page: each finished frame is widened to the RGBA
// bytes a canvas takes and handed to the page, which draws it at 640 x 480;
// the page's style scales the canvas, so the pixels here are the frame's own.
#include <cstdint>

#include "platform/shared/surface.h"
#include "platform/web/web_host.h"
#include "platform/web/widen_frame.h"

extern "C" void zorpa_web_present(const uint8_t* pixels);

namespace {

// Kept for the life of the page, so presenting allocates nothing.
uint32_t canvasPixels[kScreenWidth * kScreenHeight];

bool OpenWebDisplay(Window*, int, int) { return true; }

void PresentWebFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (width > kScreenWidth) width = kScreenWidth;
  if (height > kScreenHeight) height = kScreenHeight;
  for (int y = 0; y < height; ++y) WidenRowToCanvas(pixels + y * pitchPixels, canvasPixels + y * kScreenWidth, width);
  zorpa_web_present(reinterpret_cast<const uint8_t*>(canvasPixels));
}

void CloseWebDisplay() {}

constexpr HostDisplayCalls kWebDisplay = {OpenWebDisplay, PresentWebFrame, CloseWebDisplay};

}  // namespace

const HostDisplayCalls* WebDisplay() { return &kWebDisplay; }
