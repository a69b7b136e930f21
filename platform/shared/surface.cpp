// Software display surfaces: every surface is RGB565 memory and every blit a
// copy on the game thread. The host is asked only to open the display and
// to show what reaches the primary surface.
#include "platform/shared/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Off-screen surfaces larger than this are refused rather than allocated:
// no picture of the game comes near it, and a wild size must not exhaust memory.
constexpr uint32_t kMaxSurfaceSide = 8192;

const HostDisplayCalls* hostDisplay = nullptr;
BlitObserver blitObserver = nullptr;

}  // namespace
int makeSpansCalls = 0;
struct DirectDraw {
  Window* window = nullptr;
  bool displayOpen = false;
  int width = kScreenWidth;
  int height = kScreenHeight;
};

namespace {

// Every surface not yet released, so a display loss can reach all of them and
// Release can refuse a pointer it does not know (a second release, say).
// Never destroyed, so the objects stay reachable until the process is gone.
std::vector<Surface*>& LiveSurfaces() {
  static std::vector<Surface*>* live = new std::vector<Surface*>();
  return *live;
}

bool IsLive(const Surface* surface) {
  const std::vector<Surface*>& live = LiveSurfaces();
  return surface != nullptr && std::find(live.begin(), live.end(), surface) != live.end();
}

// Every display device made, for the same reason: the process owns them until it ends.
std::vector<DirectDraw*>& LiveDevices() {
  static std::vector<DirectDraw*>* live = new std::vector<DirectDraw*>();
  return *live;
}

Surface* NewSurface(int width, int height) {
  Surface* surface = new (std::nothrow) Surface;
  if (surface == nullptr) return nullptr;
  try {
    surface->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    LiveSurfaces().push_back(surface);
  } catch (const std::bad_alloc&) {
    delete surface;
    return nullptr;
  }
  surface->width = width;
  surface->height = height;
  return surface;
}

bool OpenDisplay(DirectDraw* directDraw) {
  if (!directDraw->displayOpen && directDraw->window != nullptr && hostDisplay != nullptr) {
    directDraw->displayOpen = hostDisplay->open(directDraw->window, directDraw->width, directDraw->height);
  }
  return directDraw->displayOpen;
}

// Resolves a possibly null rectangle against a surface and says whether it is
// non-empty and wholly inside. Compares only, so no coordinate can overflow.
bool ResolveRect(const Surface* surface, const Rect* rect, Rect* out) {
  *out = rect != nullptr ? *rect : Rect{0, 0, surface->width, surface->height};
  return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
         out->right <= surface->width && out->bottom <= surface->height;
}

// Same-size copy. Rows run bottom-up when the source lies above the
// destination inside one surface, so an overlapping copy reads no row it has
// already written; memmove covers the overlap within a row.
void CopyOpaque(Surface* dst, const Rect& d, const Surface* src, const Rect& s) {
  const int width = d.right - d.left;
  const int rows = d.bottom - d.top;
  const size_t bytes = static_cast<size_t>(width) * sizeof(uint16_t);
  const bool upward = dst == src && d.top > s.top;
  for (int n = 0; n < rows; ++n) {
    const int row = upward ? rows - 1 - n : n;
    uint16_t* out = dst->pixels.data() + static_cast<size_t>(d.top + row) * dst->width + d.left;
    const uint16_t* in = src->pixels.data() + static_cast<size_t>(s.top + row) * src->width + s.left;
    std::memmove(out, in, bytes);
  }
}

// Keyed rows go a vector block at a time with a compare-and-select: 16 pixels
// on processors with AVX2, 8 (SSE2 or NEON) elsewhere. A row that is not a
// whole number of blocks ends with one block overlapping the previous one:
// selecting a pixel twice gives the same result. Rows narrower than a block go
// one pixel at a time with the same select, without a branch.
using NarrowBlock = uint16_t __attribute__((vector_size(16)));
using WideBlock = uint16_t __attribute__((vector_size(32)));

template <typename Block>
__attribute__((always_inline)) inline void CopyKeyedBlock(uint16_t* out, const uint16_t* in, Block keys) {
  Block s;
  Block d;
  std::memcpy(&s, in, sizeof s);
  std::memcpy(&d, out, sizeof d);
  const Block transparent = reinterpret_cast<Block>(s == keys);
  d = (d & transparent) | (s & ~transparent);
  std::memcpy(out, &d, sizeof d);
}

template <typename Block>
__attribute__((always_inline)) inline void CopyKeyedBlocks(uint16_t* out, const uint16_t* in, int width, uint16_t key) {
  constexpr int kBlockPixels = static_cast<int>(sizeof(Block) / sizeof(uint16_t));
  const Block keys = Block{} + key;
  int x = 0;
  for (; x + kBlockPixels <= width; x += kBlockPixels) CopyKeyedBlock(out + x, in + x, keys);
  if (x < width) CopyKeyedBlock(out + width - kBlockPixels, in + width - kBlockPixels, keys);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void CopyKeyedBlocksWide(uint16_t* out, const uint16_t* in, int width, uint16_t key) {
  CopyKeyedBlocks<WideBlock>(out, in, width, key);
}
// Asked during static initialisation, so the feature table is filled first.
const bool kHasWideBlocks = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void CopyKeyedRow(uint16_t* out, const uint16_t* in, int width, uint16_t key) {
#if defined(__x86_64__) || defined(__i386__)
  if (kHasWideBlocks && width >= static_cast<int>(sizeof(WideBlock) / sizeof(uint16_t))) {
    CopyKeyedBlocksWide(out, in, width, key);
    return;
  }
#endif
  if (width >= static_cast<int>(sizeof(NarrowBlock) / sizeof(uint16_t))) {
    CopyKeyedBlocks<NarrowBlock>(out, in, width, key);
    return;
  }
  for (int x = 0; x < width; ++x) {
    const uint16_t transparent = static_cast<uint16_t>(-(in[x] == key));
    out[x] = static_cast<uint16_t>((out[x] & transparent) | (in[x] & ~transparent));
  }
}

void CopyKeyed(Surface* dst, const Rect& d, const Surface* src, const Rect& s, uint16_t key) {
  const int width = d.right - d.left;
  const int rows = d.bottom - d.top;
  const bool upward = dst == src && d.top > s.top;
  for (int n = 0; n < rows; ++n) {
    const int row = upward ? rows - 1 - n : n;
    uint16_t* out = dst->pixels.data() + static_cast<size_t>(d.top + row) * dst->width + d.left;
    const uint16_t* in = src->pixels.data() + static_cast<size_t>(s.top + row) * src->width + s.left;
    if (dst == src && out + width > in && in + width > out) {
      // A sideways copy within one row of a surface onto itself: walked from
      // the far end so no source pixel is overwritten before it is read.
      if (out > in) {
        for (int x = width - 1; x >= 0; --x) {
          if (in[x] != key) out[x] = in[x];
        }
      } else {
        for (int x = 0; x < width; ++x) {
          if (in[x] != key) out[x] = in[x];
        }
      }
    } else {
      CopyKeyedRow(out, in, width, key);
    }
  }
}

// Worst case: every other pixel of a row shows.
size_t MostSpans(const Surface* surface) {
  return static_cast<size_t>(surface->height) * static_cast<size_t>((surface->width + 1) / 2);
}

// Scans the picture for its runs of non-key pixels. Fills only the storage
// reserved when the key was set; false when there is none.
bool MakeSpans(Surface* surface) {
  ++makeSpansCalls;
  if (surface->spanRows.size() != static_cast<size_t>(surface->height) + 1 ||
      surface->spans.capacity() < MostSpans(surface)) {
    return false;
  }
  const uint16_t key = surface->colorKey;
  surface->spans.clear();
  for (int y = 0; y < surface->height; ++y) {
    surface->spanRows[y] = static_cast<uint32_t>(surface->spans.size());
    const uint16_t* row = surface->pixels.data() + static_cast<size_t>(y) * surface->width;
    int x = 0;
    while (x < surface->width) {
      while (x < surface->width && row[x] == key) ++x;
      if (x == surface->width) break;
      const int start = x;
      while (x < surface->width && row[x] != key) ++x;
      surface->spans.push_back({static_cast<uint16_t>(y), static_cast<uint16_t>(start), static_cast<uint16_t>(x)});
    }
  }
  surface->spanRows[surface->height] = static_cast<uint32_t>(surface->spans.size());
  surface->spansCurrent = true;
  return true;
}

// Pixels of a row per span below which a row is copied by comparing instead.
constexpr int kShortestSpanWorthCopying = 16;
// Blits from pictures with at most this many spans a row, on average, walk
// the spans rather than the rows.
constexpr size_t kMostSpansPerRowWalkedThrough = 4;
// Keyed blits narrower than this (a letter from its sheet) compare every
// pixel: a row or two of vector blocks costs less than finding the spans.
constexpr int kNarrowestSpanCopy = 32;

// A keyed copy that writes only the pixels that show, which is also all it
// reads of the source. Never used within one surface: the spans would change
// under the copy.
void CopySpans(Surface* dst, const Rect& d, const Surface* src, const Rect& s) {
  const int rows = d.bottom - d.top;
  const OpaqueSpan* spans = src->spans.data();
  const size_t count = src->spanRows[s.bottom] - src->spanRows[s.top];
  if (count <= static_cast<size_t>(rows) * kMostSpansPerRowWalkedThrough) {
    // Few spans (the backdrops, nearly all key): one pass over every span of
    // the rows, each clipped to the rectangle, with no row visited for itself.
    uint16_t* out = dst->pixels.data() + (static_cast<ptrdiff_t>(d.top) - s.top) * dst->width + d.left - s.left;
    const uint16_t* in = src->pixels.data();
    const OpaqueSpan* const end = spans + src->spanRows[s.bottom];
    for (const OpaqueSpan* span = spans + src->spanRows[s.top]; span != end; ++span) {
      const int from = std::max<int>(span->start, s.left);
      const int to = std::min<int>(span->end, s.right);
      if (from >= to) continue;
      const size_t at = static_cast<size_t>(span->row);
      std::memcpy(out + at * dst->width + from, in + at * src->width + from,
                  static_cast<size_t>(to - from) * sizeof(uint16_t));
    }
    return;
  }
  for (int n = 0; n < rows; ++n) {
    const int sy = s.top + n;
    const OpaqueSpan* span = spans + src->spanRows[sy];
    const OpaqueSpan* const end = spans + src->spanRows[sy + 1];
    if (s.left > 0) {
      span = std::lower_bound(span, end, s.left, [](const OpaqueSpan& run, int x) { return run.end <= x; });
    }
    uint16_t* out = dst->pixels.data() + static_cast<size_t>(d.top + n) * dst->width + d.left - s.left;
    const uint16_t* in = src->pixels.data() + static_cast<size_t>(sy) * src->width;
    const int width = s.right - s.left;
    if ((end - span) * kShortestSpanWorthCopying > width) {
      // Many short spans (a row of noise, or spans beyond the rectangle):
      // comparing every pixel a block at a time is cheaper than a copy a span.
      const OpaqueSpan* last = std::lower_bound(span, end, s.right,
                                                [](const OpaqueSpan& run, int x) { return run.start < x; });
      if ((last - span) * kShortestSpanWorthCopying > width) {
        CopyKeyedRow(out + s.left, in + s.left, width, src->colorKey);
        continue;
      }
    }
    for (; span != end && span->start < s.right; ++span) {
      const int from = std::max<int>(span->start, s.left);
      const int to = std::min<int>(span->end, s.right);
      std::memcpy(out + from, in + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
    }
  }
}

// Nearest-neighbour scaling: destination pixel i of a span takes source pixel
// floor((i + 1/2) * sourceSpan / destinationSpan), the sample under its centre.
int SampleIndex(int i, int sourceSpan, int destinationSpan) {
  return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sourceSpan / (2 * static_cast<int64_t>(destinationSpan)));
}

void CopyScaled(Surface* dst, const Rect& d, const Surface* src, const Rect& s, bool keyed, uint16_t key) {
  const int dw = d.right - d.left;
  const int dh = d.bottom - d.top;
  const int sw = s.right - s.left;
  const int sh = s.bottom - s.top;
  for (int row = 0; row < dh; ++row) {
    const int sy = s.top + SampleIndex(row, sh, dh);
    uint16_t* out = dst->pixels.data() + static_cast<size_t>(d.top + row) * dst->width + d.left;
    const uint16_t* in = src->pixels.data() + static_cast<size_t>(sy) * src->width + s.left;
    for (int x = 0; x < dw; ++x) {
      const uint16_t pixel = in[SampleIndex(x, sw, dw)];
      if (!keyed || pixel != key) out[x] = pixel;
    }
  }
}

HRESULT Draw(Surface* dst, const Rect& d, Surface* src, const Rect& s, bool keyed) {
  // A source whose key no 16-bit pixel can equal, or with no key at all, is
  // copied whole.
  keyed = keyed && src->hasColorKey;
  const bool sameSize = d.right - d.left == s.right - s.left && d.bottom - d.top == s.bottom - s.top;
  if (sameSize && !keyed) {
    CopyOpaque(dst, d, src, s);
  } else if (sameSize && dst != src && d.right - d.left >= kNarrowestSpanCopy &&
             (src->spansCurrent || MakeSpans(src))) {
    CopySpans(dst, d, src, s);
  } else if (sameSize) {
    CopyKeyed(dst, d, src, s, src->colorKey);
  } else {
    CopyScaled(dst, d, src, s, keyed, src->colorKey);
  }
  dst->spansCurrent = false;
  if (blitObserver != nullptr) blitObserver(dst, d, src, s, keyed);
  if (dst->primary && hostDisplay != nullptr) {
    hostDisplay->present(dst->pixels.data(), dst->width, dst->height, dst->width);
  }
  return DD_OK;
}

}  // namespace

void UseHostDisplay(const HostDisplayCalls* host) { hostDisplay = host; }

void ObserveBlits(BlitObserver observer) { blitObserver = observer; }

HRESULT DirectDrawCreate(DirectDraw** directDraw) {
  if (directDraw == nullptr) return DDERR_GENERIC;
  *directDraw = new (std::nothrow) DirectDraw;
  if (*directDraw == nullptr) return DDERR_GENERIC;
  LiveDevices().push_back(*directDraw);
  return DD_OK;
}

Surface* CreatePlainSurface(DirectDraw* directDraw, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SurfaceDesc desc{};
  desc.size = kSurfaceDescSize;
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.caps = DDSCAPS_OFFSCREENPLAIN;
  desc.width = static_cast<uint32_t>(width);
  desc.height = static_cast<uint32_t>(height);
  Surface* surface = nullptr;
  if (CreateSurface(directDraw, &desc, &surface) != DD_OK) return nullptr;
  return surface;
}

HRESULT SetCooperativeLevel(DirectDraw* directDraw, Window* window, uint32_t) {
  if (directDraw == nullptr || window == nullptr) return DDERR_GENERIC;
  directDraw->window = window;
  return DD_OK;
}

HRESULT SetDisplayMode(DirectDraw* directDraw, int width, int height, int bitsPerPixel) {
  if (directDraw == nullptr || width <= 0 || height <= 0 || bitsPerPixel != kScreenBitsPerPixel) return DDERR_GENERIC;
  if (!directDraw->displayOpen) {
    directDraw->width = width;
    directDraw->height = height;
  }
  return OpenDisplay(directDraw) ? DD_OK : DDERR_GENERIC;
}

HRESULT CreateSurface(DirectDraw* directDraw, const SurfaceDesc* desc, Surface** surface) {
  if (surface != nullptr) *surface = nullptr;
  if (directDraw == nullptr || desc == nullptr || surface == nullptr || desc->size != kSurfaceDescSize) {
    return DDERR_GENERIC;
  }
  const uint32_t caps = (desc->flags & DDSD_CAPS) != 0 ? desc->caps : 0;
  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
    // The primary is the display itself: without an open display there is none.
    if (!OpenDisplay(directDraw)) return DDERR_GENERIC;
    Surface* primary = NewSurface(directDraw->width, directDraw->height);
    if (primary == nullptr) return DDERR_GENERIC;
    primary->primary = true;
    if ((desc->flags & DDSD_BACKBUFFERCOUNT) != 0 && desc->backBufferCount > 0) {
      primary->attached = NewSurface(directDraw->width, directDraw->height);
      if (primary->attached == nullptr) {
        Release(primary);
        return DDERR_GENERIC;
      }
    }
    *surface = primary;
    return DD_OK;
  }
  const uint32_t sized = DDSD_WIDTH | DDSD_HEIGHT;
  if ((desc->flags & sized) != sized || desc->width == 0 || desc->height == 0 || desc->width > kMaxSurfaceSide ||
      desc->height > kMaxSurfaceSide) {
    return DDERR_GENERIC;
  }
  *surface = NewSurface(static_cast<int>(desc->width), static_cast<int>(desc->height));
  return *surface != nullptr ? DD_OK : DDERR_GENERIC;
}

HRESULT GetAttachedSurface(Surface* surface, uint32_t caps, Surface** attached) {
  if (attached != nullptr) *attached = nullptr;
  if (surface == nullptr || attached == nullptr || (caps & DDSCAPS_BACKBUFFER) == 0 || surface->attached == nullptr) {
    return DDERR_GENERIC;
  }
  *attached = surface->attached;
  return DD_OK;
}

HRESULT Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (dst == nullptr || src == nullptr) return DDERR_GENERIC;
  if (dst->lost || src->lost) return DDERR_SURFACELOST;
  Rect d;
  Rect s;
  if (!ResolveRect(dst, dstRect, &d) || !ResolveRect(src, srcRect, &s)) return DDERR_INVALIDRECT;
  return Draw(dst, d, src, s, (flags & DDBLT_KEYSRC) != 0);
}

HRESULT BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (dst == nullptr || src == nullptr) return DDERR_GENERIC;
  if (dst->lost || src->lost) return DDERR_SURFACELOST;
  Rect s;
  if (!ResolveRect(src, srcRect, &s)) return DDERR_INVALIDRECT;
  // Placed in 64 bits first: x near the top of the int range must not wrap
  // back onto the surface.
  const int64_t right = static_cast<int64_t>(x) + (s.right - s.left);
  const int64_t bottom = static_cast<int64_t>(y) + (s.bottom - s.top);
  if (x < 0 || y < 0 || right > dst->width || bottom > dst->height) return DDERR_INVALIDRECT;
  const Rect d{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  return Draw(dst, d, src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
}

HRESULT SetColorKey(Surface* surface, uint32_t flags, const ColorKey* key) {
  if (surface == nullptr || (flags & DDCKEY_SRCBLT) == 0) return DDERR_GENERIC;
  surface->spansCurrent = false;
  if (key == nullptr) {
    surface->hasColorKey = false;
    return DD_OK;
  }
  // A key outside the 16-bit range (the "no colour" answer of a failed colour
  // match) matches no pixel, which is the same as no key.
  surface->hasColorKey = key->low <= 0xFFFFu;
  surface->colorKey = static_cast<uint16_t>(key->low);
  // Pictures are keyed as they load: the spans' storage is reserved now, once.
  // Without it keyed blits compare every pixel instead.
  if (surface->hasColorKey && surface->spans.capacity() < MostSpans(surface)) {
    try {
      surface->spanRows.assign(static_cast<size_t>(surface->height) + 1, 0);
      surface->spans.reserve(MostSpans(surface));
    } catch (const std::bad_alloc&) {
      surface->spanRows.clear();
    }
  }
  return DD_OK;
}

HRESULT IsLost(Surface* surface) {
  if (surface == nullptr) return DDERR_GENERIC;
  return surface->lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Restore(Surface* surface) {
  if (surface == nullptr) return DDERR_GENERIC;
  surface->lost = false;
  surface->spansCurrent = false;
  if (surface->attached != nullptr) surface->attached->lost = false;
  return DD_OK;
}

HRESULT Lock(Surface* surface, const Rect* rect, SurfaceDesc* desc, uint32_t) {
  if (surface == nullptr || desc == nullptr) return DDERR_GENERIC;
  if (surface->lost) return DDERR_SURFACELOST;
  Rect r;
  if (!ResolveRect(surface, rect, &r)) return DDERR_INVALIDRECT;
  desc->flags = DDSD_WIDTH | DDSD_HEIGHT;
  desc->width = static_cast<uint32_t>(r.right - r.left);
  desc->height = static_cast<uint32_t>(r.bottom - r.top);
  desc->pitch = surface->width * static_cast<int32_t>(sizeof(uint16_t));
  desc->surface = surface->pixels.data() + static_cast<size_t>(r.top) * surface->width + r.left;
  desc->rgbBitCount = kScreenBitsPerPixel;
  surface->spansCurrent = false;  // the caller may write until Unlock
  return DD_OK;
}

void MarkSurfaceWritten(Surface* surface) {
  if (surface != nullptr) surface->spansCurrent = false;
}

HRESULT Unlock(Surface* surface, const Rect*) { return surface != nullptr ? DD_OK : DDERR_GENERIC; }

HRESULT RestoreDisplayMode(DirectDraw* directDraw) {
  if (directDraw == nullptr) return DDERR_GENERIC;
  if (directDraw->displayOpen && hostDisplay != nullptr) hostDisplay->close();
  directDraw->displayOpen = false;
  return DD_OK;
}

HRESULT Release(Surface* surface) {
  if (!IsLive(surface)) return DDERR_GENERIC;
  std::vector<Surface*>& live = LiveSurfaces();
  live.erase(std::find(live.begin(), live.end(), surface));
  // A primary released before its back buffer must not be left pointing at
  // freed memory, nor the other way round.
  for (Surface* other : live) {
    if (other->attached == surface) other->attached = nullptr;
  }
  delete surface;
  return DD_OK;
}

HRESULT Release(DirectDraw* directDraw) {
  std::vector<DirectDraw*>& live = LiveDevices();
  auto found = std::find(live.begin(), live.end(), directDraw);
  if (found == live.end()) return DDERR_GENERIC;
  live.erase(found);
  delete directDraw;
  return DD_OK;
}

void ReleaseAllSurfaces() {
  while (!LiveSurfaces().empty()) Release(LiveSurfaces().back());
  while (!LiveDevices().empty()) Release(LiveDevices().back());
}

void MarkAllSurfacesLost() {
  for (Surface* surface : LiveSurfaces()) surface->lost = true;
}
