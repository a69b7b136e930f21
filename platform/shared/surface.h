// 16-bit display surfaces and their blits: the display device the game draws
// with. Shared by every host; the host only opens the display and shows
// the primary surface's pixels (platform.h).
//
// Blit contract, on which every drawing routine relies: nothing clips. A blit
// whose rectangle is empty, whose source rectangle is not wholly inside the
// source surface, or whose destination area is not wholly inside the
// destination draws nothing at all. Blits never wait.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;   // exclusive
  int32_t bottom = 0;  // exclusive
};

// Answers of the surface operations.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT DDERR_NOCOLORKEY = static_cast<HRESULT>(0x88760104u);

// Blt flags.
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
// BltFast flags.
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 1;
// SetColorKey flag.
constexpr uint32_t DDCKEY_SRCBLT = 0x8;

// Cooperative level bits the game asks for.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x2;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr uint32_t DDSCL_ALLOWMODEX = 0x40;

// Surface description members and capabilities.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;

constexpr uint32_t kSurfaceDescSize = 108;

struct SurfaceDesc {
  uint32_t size = kSurfaceDescSize;
  uint32_t flags = 0;  // which members are valid (DDSD_*)
  uint32_t height = 0;
  uint32_t width = 0;
  int32_t pitch = 0;  // bytes per row, filled by Lock
  uint32_t backBufferCount = 0;
  void* surface = nullptr;   // memory, filled by Lock
  uint32_t rgbBitCount = 0;  // filled by Lock: 16
  uint32_t caps = 0;         // DDSCAPS_*
};

struct ColorKey {
  uint32_t low = 0;
  uint32_t high = 0;
};

// Pixels [start, end) of a row of a keyed picture that are not its key.
struct OpaqueSpan {
  uint16_t row;
  uint16_t start;
  uint16_t end;
};

// A surface of RGB565 pixels. Game code treats it as opaque and uses only the
// operations below; tests read the pixels directly, and a test that writes
// them after a keyed blit from the surface calls MarkSurfaceWritten.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;  // width * height, row after row
  bool hasColorKey = false;
  uint16_t colorKey = 0;
  // Where a keyed picture shows, row by row, so a keyed blit copies only
  // those pixels: the backdrops are nearly all key. Built by the first keyed
  // blit after the pixels or the key last changed, into storage reserved
  // when the key is set, so no frame allocates.
  std::vector<uint32_t> spanRows;  // height + 1 offsets into spans
  std::vector<OpaqueSpan> spans;
  bool spansCurrent = false;
  bool lost = false;
  bool primary = false;         // the visible surface: a blit onto it is shown
  Surface* attached = nullptr;  // the primary's back buffer
};

struct DirectDraw;  // the display device

// Start-up: the display device for the default driver.
HRESULT DirectDrawCreate(DirectDraw** directDraw);
// Start-up: exclusive full screen. The answer is ignored by the game.
HRESULT SetCooperativeLevel(DirectDraw* directDraw, Window* window, uint32_t flags);
// Start-up: 640 x 480, 16 bits. The answer is ignored by the game.
HRESULT SetDisplayMode(DirectDraw* directDraw, int width, int height, int bitsPerPixel);
// The primary surface with one back buffer, or an off-screen plain surface of
// the described size, in the display's 16-bit format; cleared to 0.
HRESULT CreateSurface(DirectDraw* directDraw, const SurfaceDesc* desc, Surface** surface);
// The primary's back buffer.
HRESULT GetAttachedSurface(Surface* surface, uint32_t caps, Surface** attached);
// An off-screen plain surface of width x height in the display's format
// (CreateSurface with that description); null when it cannot be made.
Surface* CreatePlainSurface(DirectDraw* directDraw, int width, int height);

// Copies (and scales when the sizes differ) srcRect of src onto dstRect of dst;
// flags DDBLT_KEYSRC skips source pixels equal to the source's key. A null
// rectangle means the whole surface.
HRESULT Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags);
// Copies srcRect of src to (x, y) of dst without scaling; DDBLTFAST_SRCCOLORKEY
// honours the source's key.
HRESULT BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, uint32_t flags);

HRESULT SetColorKey(Surface* surface, uint32_t flags, const ColorKey* key);
// Called by whatever writes a surface's pixels other than through the calls
// here (its device context, a test): the next keyed blit from it reads them
// afresh. Lock, Restore, SetColorKey and a blit into the surface do it themselves.
void MarkSurfaceWritten(Surface* surface);
// DDERR_SURFACELOST while the display is lost, else DD_OK.
HRESULT IsLost(Surface* surface);
HRESULT Restore(Surface* surface);
// Whole surface, no flags: fills memory, pitch and bit count.
HRESULT Lock(Surface* surface, const Rect* rect, SurfaceDesc* desc, uint32_t flags);
HRESULT Unlock(Surface* surface, const Rect* rect);

HRESULT RestoreDisplayMode(DirectDraw* directDraw);
HRESULT Release(Surface* surface);
HRESULT Release(DirectDraw* directDraw);

// What the surfaces need of a host: the real screen behind the primary
// surface. The host hands its own to UseHostDisplay when it creates the
// window, before the game opens the display; the surfaces then call it, and
// the host never needs the surfaces to be linked in for it.
struct HostDisplayCalls {
  // Opens the display for the window: true when frames can be shown.
  bool (*open)(Window* window, int width, int height);
  // Shows a finished frame: the primary surface's RGB565 pixels.
  void (*present)(const uint16_t* pixels, int width, int height, int pitchPixels);
  // Gives the desktop its own mode back and closes the display.
  void (*close)();
};
// Kept by pointer; the host's record lives as long as the process. Until a
// host is given, the display cannot be opened.
void UseHostDisplay(const HostDisplayCalls* host);

// For the composition benchmark, which replays a frame's blits through other
// blitters: told of every blit that drew, after it drew, with both rectangles
// resolved and whether the source's key was honoured. Null, the default,
// tells nobody.
using BlitObserver = void (*)(const Surface* dst, const Rect& to, const Surface* src, const Rect& from, bool keyed);
void ObserveBlits(BlitObserver observer);

// Called by a host when the display has been lost: every surface reports
// itself lost until restored.
void MarkAllSurfacesLost();

// What the end of the process does to the display: every surface and device
// is freed. For tests that start the game again in the same process.
void ReleaseAllSurfaces();
