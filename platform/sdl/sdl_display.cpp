// The display on SDL2: the 640 x 480 frame is scaled up to cover the window
// with nearest-neighbour scaling and black borders, standing in for an
// exclusive 640 x 480 display mode.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/sdl_backend.h"
#include "platform/surface.h"

namespace {

struct DisplayState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t rgb565ToXrgb[65536];  // a 565 pixel widened once, by table
  bool tableFilled = false;
};

DisplayState display;

constexpr DisplayBackend kSdlDisplay = {OpenSdlDisplay, PresentSdlFrame, CloseSdlDisplay};

void FillColourTable() {
  if (display.tableFilled) return;
  for (uint32_t p = 0; p < 65536; ++p) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    display.rgb565ToXrgb[p] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
  }
  display.tableFilled = true;
}

// A 32-bit texture we fill ourselves: a 565 texture scaled onto a 32-bit
// window falls to SDL's slow per-pixel path on some renderers.
SDL_Texture* MakeFrameTexture(int width, int height) {
  return SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
}

}  // namespace

FrameViewport CurrentFrameViewport() {
  int windowWidth = kScreenWidth, windowHeight = kScreenHeight;
  if (GameSdlWindow() != nullptr) SDL_GetWindowSize(GameSdlWindow(), &windowWidth, &windowHeight);
  const double scale = std::min(windowWidth / double(kScreenWidth), windowHeight / double(kScreenHeight));
  FrameViewport viewport;
  viewport.width = std::max(1, static_cast<int>(std::lround(kScreenWidth * scale)));
  viewport.height = std::max(1, static_cast<int>(std::lround(kScreenHeight * scale)));
  viewport.x = (windowWidth - viewport.width) / 2;
  viewport.y = (windowHeight - viewport.height) / 2;
  return viewport;
}

void ConnectDisplay() { UseDisplayBackend(&kSdlDisplay); }

void RemakeDisplayTexture() {
  if (display.renderer == nullptr) return;
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  display.texture = MakeFrameTexture(kScreenWidth, kScreenHeight);
}

bool OpenSdlDisplay(Window* window, int width, int height) {
  if (display.renderer != nullptr) return true;
  FillColourTable();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // OpenGL ES 2 takes a streamed frame several times faster than desktop GL
  // where both run in software; any other renderer will do when it is missing.
  for (int driver = 0; driver < SDL_GetNumRenderDrivers() && display.renderer == nullptr; ++driver) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(driver, &info) == 0 && SDL_strcmp(info.name, "opengles2") == 0 &&
        SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr)
      display.renderer = SDL_CreateRenderer(window->sdlWindow, driver, 0);
  }
  if (display.renderer == nullptr) display.renderer = SDL_CreateRenderer(window->sdlWindow, -1, 0);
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
  return true;
}

void PresentSdlFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (display.texture == nullptr) return;
  void* texturePixels = nullptr;
  int texturePitch = 0;
  if (SDL_LockTexture(display.texture, nullptr, &texturePixels, &texturePitch) != 0) return;
  for (int y = 0; y < height; ++y) {
    const uint16_t* source = pixels + y * pitchPixels;
    uint32_t* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texturePixels) + y * texturePitch);
    for (int x = 0; x < width; ++x) target[x] = display.rgb565ToXrgb[source[x]];
  }
  SDL_UnlockTexture(display.texture);
  const FrameViewport viewport = CurrentFrameViewport();
  const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};
  SDL_RenderClear(display.renderer);
  SDL_RenderCopy(display.renderer, display.texture, nullptr, &frame);
  SDL_RenderPresent(display.renderer);
}

void CloseSdlDisplay() {
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
  display.texture = nullptr;
  display.renderer = nullptr;
}
