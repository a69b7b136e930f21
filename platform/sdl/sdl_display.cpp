// The display on SDL2: the 640 x 480 frame is scaled up to fill the window as
// far as every frame pixel can show at the same size, with black borders,
// standing in for an exclusive 640 x 480 display mode.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/host.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/surface.h"

namespace {

// EvenPixels: from twice the frame's size up, the frame is scaled by the
// largest whole factor that fits, each pixel a square of whole screen pixels
// (FrameViewportIn). Below that, a whole factor would leave a 640 x 480 frame
// in a much larger window, so the frame fills it: enlarged to twice its size
// with nearest sampling, then to the window's scale with linear filtering,
// which keeps every pixel the same size and softens only its edges.

struct DisplayState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the frame, 640 x 480
  SDL_Texture* doubled = nullptr;  // twice the frame's size, for scales below the smallest whole factor
};

DisplayState display;

constexpr DisplayBackend kSdlDisplay = {OpenSdlDisplay, PresentSdlFrame, CloseSdlDisplay};

// Widens each 565 channel by repeating its top bits, so black stays black and
// white white.
inline uint32_t WidenPixel(uint32_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return 0xFF000000u | (r << 19) | ((r >> 2) << 16) | (g << 10) | ((g >> 4) << 8) | (b << 3) | (b >> 2);
}

// Plain arithmetic in fixed runs, which the compiler turns into vector code,
// cheaper than looking every pixel up in a 256 KB table.
constexpr int kWidenRun = 16;

void WidenRow(const uint16_t* source, uint32_t* target, int width) {
  int x = 0;
  for (; x + kWidenRun <= width; x += kWidenRun)
    for (int i = 0; i < kWidenRun; ++i) target[x + i] = WidenPixel(source[x + i]);
  for (; x < width; ++x) target[x] = WidenPixel(source[x]);
}

// A 32-bit texture we fill ourselves: a 565 texture scaled onto a 32-bit
// window falls to SDL's slow per-pixel path on some renderers.
SDL_Texture* MakeFrameTexture(int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           width, height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

void ForgetDoubledTexture() {
  if (display.doubled != nullptr) SDL_DestroyTexture(display.doubled);
  display.doubled = nullptr;
}

// The frame at twice its size, made when first needed; null when the renderer
// cannot draw into a texture.
SDL_Texture* DoubledFrame() {
  if (display.doubled == nullptr) {
    display.doubled = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        kSmallestWholeFactor * kScreenWidth, kSmallestWholeFactor * kScreenHeight);
    if (display.doubled != nullptr) SDL_SetTextureScaleMode(display.doubled, SDL_ScaleModeLinear);
  }
  if (display.doubled == nullptr || SDL_SetRenderTarget(display.renderer, display.doubled) != 0) return nullptr;
  SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
  SDL_SetRenderTarget(display.renderer, nullptr);
  return display.doubled;
}

}  // namespace

const DisplayBackend* HostDisplay() { return &kSdlDisplay; }

void RemakeSdlDisplayTexture() {
  if (display.renderer == nullptr) return;
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  display.texture = MakeFrameTexture(kScreenWidth, kScreenHeight);
  ForgetDoubledTexture();
}

bool OpenSdlDisplay(Window*, int width, int height) {
  if (display.renderer != nullptr) return true;
  // OpenGL ES 2 takes a streamed frame several times faster than desktop GL
  // where both run in software; any other renderer will do when it is missing.
  for (int driver = 0; driver < SDL_GetNumRenderDrivers() && display.renderer == nullptr; ++driver) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(driver, &info) == 0 && SDL_strcmp(info.name, "opengles2") == 0 &&
        SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr)
      display.renderer = SDL_CreateRenderer(GameSdlWindow(), driver, 0);
  }
  if (display.renderer == nullptr) display.renderer = SDL_CreateRenderer(GameSdlWindow(), -1, 0);
  if (display.renderer == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return false;
  }
  // No logical size: SDL would then hand us mouse positions already scaled,
  // and our own mapping (at pixel centres, borders to the nearest pixel) is
  // the one the pointer calls promise.
  display.texture = MakeFrameTexture(width, height);
  if (display.texture == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    SDL_DestroyRenderer(display.renderer);
    display.renderer = nullptr;
    return false;
  }
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  SDL_RenderClear(display.renderer);
  SDL_RenderPresent(display.renderer);
  // SystemPointerHidden: a GL renderer makes the window anew, and the new one
  // never got the hidden pointer; this applies the pointer's state to every
  // window there is now.
  SDL_SetCursor(nullptr);
  return true;
}

void PresentSdlFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (display.texture == nullptr) return;
  void* texturePixels = nullptr;
  int texturePitch = 0;
  if (SDL_LockTexture(display.texture, nullptr, &texturePixels, &texturePitch) != 0) return;
  for (int y = 0; y < height; ++y)
    WidenRow(pixels + y * pitchPixels,
             reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texturePixels) + y * texturePitch), width);
  SDL_UnlockTexture(display.texture);
  int windowWidth = kScreenWidth, windowHeight = kScreenHeight;
  HostWindowSize(&windowWidth, &windowHeight);
  const FrameViewport viewport = FrameViewportIn(windowWidth, windowHeight);
  const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};
  const bool whole = frame.w % kScreenWidth == 0 && frame.h % kScreenHeight == 0;
  SDL_Texture* shown = display.texture;
  // A frame shrunk into a small window is filtered straight from the frame.
  if (!whole && frame.w > kScreenWidth) {
    SDL_Texture* doubled = DoubledFrame();
    if (doubled != nullptr) shown = doubled;
  }
  if (shown == display.texture)
    SDL_SetTextureScaleMode(display.texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  // Cleared whole, not just the borders: a renderer may hand back a buffer of
  // any content after a present, and tiled ones count on the clear.
  SDL_RenderClear(display.renderer);
  SDL_RenderCopy(display.renderer, shown, nullptr, &frame);
  SDL_RenderPresent(display.renderer);
}

void CloseSdlDisplay() {
  ForgetDoubledTexture();
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
  display.texture = nullptr;
  display.renderer = nullptr;
}
