// The display on SDL2: the 640 x 480 frame is scaled up to fill the window as
// far as every frame pixel can show at the same size, with black borders,
// standing in for an exclusive 640 x 480 display mode.
//
// PresentForTheMachine: two ways to the screen. With a real GPU, an SDL
// renderer and a streamed texture. Where the only GL is a software
// rasterizer, its threads would cost more than the game, so the frame is
// scaled and widened straight into the window's own surface instead, one
// pass that writes each screen pixel once (on X11 into an image of the scaled
// frame's size, the X server painting the borders). A renderer the player
// names in SDL_RENDER_DRIVER is used as asked.
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/sdl/sdl_gl_probe.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_x11_present.h"
#include "platform/shared/frame_scale.h"
#include "platform/shared/surface.h"

namespace {

// Fewer bits a pixel than the frame's 15 of colour cannot show it.
constexpr int kLeastScreenBits = 15;

// GL renderers that are software rasterizers, known by the name they report.
constexpr const char* kSoftwareGlNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

struct DisplayState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;    // the frame, 640 x 480
  SDL_Texture* prescaled = nullptr;  // a whole multiple of it, for scales below the smallest whole factor
  int prescaledFactor = 0;
  // The window-surface present.
  bool onSurface = false;
  bool onX11 = false;             // into our own shared image rather than SDL's surface
  const void* surface = nullptr;  // the memory last drawn into; made anew when the window's size changes
  FrameViewport drawnViewport;
  bool wholeWindowStale = true;  // borders to clear and the whole window to send, not just the frame
  FilteredScale filtered;
  bool framesShown = false;
  bool refusalSaid = false;
};

DisplayState display;

constexpr HostDisplayCalls kSdlDisplay = {OpenSdlDisplay, PresentSdlFrame, CloseSdlDisplay};

// A 32-bit texture we fill ourselves: a 565 texture scaled onto a 32-bit
// window falls to SDL's slow per-pixel path on some renderers. Opaque, so no
// renderer blends it.
SDL_Texture* MakeFrameTexture(int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           width, height);
  if (texture != nullptr) {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  return texture;
}

void ForgetPrescaledTexture() {
  if (display.prescaled != nullptr) SDL_DestroyTexture(display.prescaled);
  display.prescaled = nullptr;
  display.prescaledFactor = 0;
}

// The frame at a whole multiple of its size, made when first needed; null
// when the renderer cannot draw into a texture.
SDL_Texture* PrescaledFrame(int factor) {
  if (display.prescaledFactor != factor) ForgetPrescaledTexture();
  if (display.prescaled == nullptr) {
    display.prescaled = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          factor * kScreenWidth, factor * kScreenHeight);
    if (display.prescaled == nullptr) return nullptr;
    display.prescaledFactor = factor;
    SDL_SetTextureScaleMode(display.prescaled, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(display.prescaled, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(display.renderer, display.prescaled) != 0) return nullptr;
  SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
  SDL_SetRenderTarget(display.renderer, nullptr);
  return display.prescaled;
}

// GlOnlyWhenProvenFast: on X11, GL is used only when a probe has made a
// context and found a renderer that is not a software rasterizer. A GL that
// fails, crashes or hangs in the probe is never loaded into the game.
// Elsewhere (Wayland) the renderer is kept as it is.
bool HardwareGlOrNotX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
    ForgetX11GlProbe();
    return true;
  }
  char name[256];
  if (!ReadX11GlRendererName(name, sizeof name)) return false;
  for (const char* softwareName : kSoftwareGlNames)
    if (SDL_strcasestr(name, softwareName) != nullptr) return false;
  return true;
}

// FewColoursNoGame: a screen of 256 colours or fewer cannot show the frame's
// 16 bits.
bool ScreenTooFewColours() {
  const uint32_t format = SDL_GetWindowPixelFormat(GameSdlWindow());
  if (format == SDL_PIXELFORMAT_UNKNOWN) return X11WindowHasTooFewColours(GameSdlWindow());
  return SDL_ISPIXELFORMAT_INDEXED(format) || SDL_BITSPERPIXEL(format) < kLeastScreenBits;
}

// Why the game cannot be shown, said once (the display is asked for again
// as its first surface is made): in a box where one can be shown, else on
// standard error.
void SayWhyNoFrames(const char* why) {
  if (display.refusalSaid) return;
  display.refusalSaid = true;
  if (!HostShowBox("Error", why, true)) std::fprintf(stderr, "zorpa: %s\n", why);
}

// --- The window-surface present ---

bool IsPlainXrgb(const SDL_Surface* surface) {
  const uint32_t format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

bool OpenSurfaceDisplay() {
  display.onX11 = OpenX11Present(GameSdlWindow());
  if (!display.onX11) {
    SDL_Surface* surface = SDL_GetWindowSurface(GameSdlWindow());
    if (surface == nullptr || !IsPlainXrgb(surface)) return false;
  }
  display.onSurface = true;
  display.surface = nullptr;
  display.wholeWindowStale = true;
  return true;
}

// Where this frame is drawn: our own shared image on X11, which holds only
// the frame (the server paints the borders), else SDL's window surface, the
// whole window; `identity` changes whenever the memory is made anew.
struct DrawTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;  // of the window
  int height = 0;
  const void* identity = nullptr;
  SDL_Surface* surface = nullptr;
  bool frameOnly = false;
};

bool FindDrawTarget(DrawTarget* target) {
  SDL_Window* window = GameSdlWindow();
  if (display.onX11) {
    SDL_GetWindowSize(window, &target->width, &target->height);
    const FrameViewport viewport = FrameViewportIn(target->width, target->height);
    target->pixels = X11PresentPixels(viewport.width, viewport.height, &target->pitch);
    target->identity = target->pixels;
    target->frameOnly = true;
    if (target->pixels != nullptr) return true;
    display.onX11 = false;  // no shared image after all: SDL's surface from now on
    CloseX11Present();
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || !IsPlainXrgb(surface)) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  *target = DrawTarget{
      static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h, surface, surface};
  return true;
}

void PresentOnSurface(const uint16_t* pixels, int pitchPixels) {
  SDL_Window* window = GameSdlWindow();
  DrawTarget drawn;
  if (!FindDrawTarget(&drawn)) return;
  const FrameViewport viewport = FrameViewportIn(drawn.width, drawn.height);
  const bool moved = drawn.identity != display.surface || viewport.x != display.drawnViewport.x ||
                     viewport.y != display.drawnViewport.y || viewport.width != display.drawnViewport.width ||
                     viewport.height != display.drawnViewport.height;
  const bool whole = viewport.width % kScreenWidth == 0 && viewport.height % kScreenHeight == 0 &&
                     viewport.width / kScreenWidth == viewport.height / kScreenHeight;
  if (moved && !whole) {
    PrepareFilteredScale(display.filtered, viewport);
  }
  const bool clear = moved || display.wholeWindowStale;
  if (clear && !drawn.frameOnly)
    for (int y = 0; y < drawn.height; ++y)
      std::memset(drawn.pixels + static_cast<size_t>(y) * drawn.pitch, 0,
                  static_cast<size_t>(drawn.width) * sizeof(uint32_t));
  uint8_t* target = drawn.frameOnly ? drawn.pixels
                                    : drawn.pixels + static_cast<size_t>(viewport.y) * drawn.pitch +
                                          static_cast<size_t>(viewport.x) * sizeof(uint32_t);
  if (whole) DrawWholeFrame(pixels, pitchPixels, viewport.width / kScreenWidth, target, drawn.pitch);
  else DrawFilteredFrame(display.filtered, pixels, pitchPixels, target, drawn.pitch);
  if (drawn.surface != nullptr && SDL_MUSTLOCK(drawn.surface)) SDL_UnlockSurface(drawn.surface);
  display.surface = drawn.identity;
  display.drawnViewport = viewport;
  display.wholeWindowStale = false;
  // Only the frame changes from one frame to the next; the borders stay black.
  if (drawn.frameOnly) {
    if (clear) PaintX11BlackAround(drawn.width, drawn.height, viewport);
    ShowX11Present(viewport.x, viewport.y);
    return;
  }
  const SDL_Rect frame = clear ? SDL_Rect{0, 0, drawn.width, drawn.height}
                               : SDL_Rect{viewport.x, viewport.y, viewport.width, viewport.height};
  SDL_UpdateWindowSurfaceRects(window, &frame, 1);
}

}  // namespace

const HostDisplayCalls* HostDisplay() { return &kSdlDisplay; }

void RemakeSdlDisplayTexture() {
  if (display.renderer == nullptr) return;
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  display.texture = MakeFrameTexture(kScreenWidth, kScreenHeight);
  ForgetPrescaledTexture();
}

void RedrawSdlDisplayWhole() { display.wholeWindowStale = true; }

SDL_Renderer* CreateRendererNamed(const char* wanted) {
  for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(driver, &info) == 0 && SDL_strcmp(info.name, wanted) == 0)
      return SDL_CreateRenderer(GameSdlWindow(), driver, 0);
  }
  return nullptr;
}

bool OpenSdlDisplay(Window*, int width, int height) {
  if (display.renderer != nullptr || display.onSurface) return true;
  if (ScreenTooFewColours()) {
    SayWhyNoFrames("This screen shows only 256 colours or fewer; zorpa needs thousands (16 bits a pixel or more).");
    return false;
  }
  // SDL would otherwise back a window surface, and its own software renderer,
  // with a GL texture; a player's setting of it still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool driverAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (driverAsked) ForgetX11GlProbe();
  // PresentForTheMachine: without a GL proven fast the window stays as it
  // was made, drawn by the game itself, or by SDL's own software renderer.
  const bool frameSized = width == kScreenWidth && height == kScreenHeight;
  if (!driverAsked && !HardwareGlOrNotX11()) {
    if (frameSized && OpenSurfaceDisplay()) return true;
    display.renderer = CreateRendererNamed("software");
  } else if (!driverAsked) {
    // OpenGL ES 2 takes a streamed frame several times faster than desktop
    // GL; any other renderer will do when it is missing.
    display.renderer = CreateRendererNamed("opengles2");
  }
  if (display.renderer == nullptr) display.renderer = SDL_CreateRenderer(GameSdlWindow(), -1, 0);
  if (display.renderer == nullptr) {
    char why[512];
    std::snprintf(why, sizeof why, "No way to show the game's frames on this screen: %s", SDL_GetError());
    SayWhyNoFrames(why);
    return false;
  }
  // No logical size: SDL would then hand us mouse positions already scaled,
  // and our own mapping (at pixel centres, borders to the nearest pixel) is
  // the one the pointer calls promise.
  display.texture = MakeFrameTexture(width, height);
  if (display.texture == nullptr) {
    char why[512];
    std::snprintf(why, sizeof why, "No way to show the game's frames on this screen: %s", SDL_GetError());
    SayWhyNoFrames(why);
    SDL_DestroyRenderer(display.renderer);
    display.renderer = nullptr;
    return false;
  }
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  SDL_RenderClear(display.renderer);
  SDL_RenderPresent(display.renderer);
  // A GL renderer may have made the window anew, without its black.
  PaintX11WindowBlackWhenExposed(GameSdlWindow(), true);
  // SystemPointerHidden: a GL renderer makes the window anew, and the new one
  // never got the hidden pointer; this applies the pointer's state to every
  // window there is now.
  SDL_SetCursor(nullptr);
  return true;
}

void PresentSdlFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (!display.framesShown) {
    // BlackBeforeTheFirstFrame: from now on each exposure is redrawn by the next frame.
    display.framesShown = true;
    PaintX11WindowBlackWhenExposed(GameSdlWindow(), false);
  }
  if (display.onSurface) {
    if (width == kScreenWidth && height == kScreenHeight) PresentOnSurface(pixels, pitchPixels);
    return;
  }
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
    SDL_Texture* prescaled = PrescaledFrame(PrescaleFor(viewport));
    if (prescaled != nullptr) shown = prescaled;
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
  if (display.onSurface) {
    if (display.onX11) CloseX11Present();
    display.onSurface = display.onX11 = false;
    display.surface = nullptr;
    return;
  }
  ForgetPrescaledTexture();
  if (display.texture != nullptr) SDL_DestroyTexture(display.texture);
  if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
  display.texture = nullptr;
  display.renderer = nullptr;
}
