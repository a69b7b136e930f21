#include "platform/shared/gdi.h"

#include <algorithm>
#include <utility>

#include "platform/os_file.h"
#include "platform/shared/bmp.h"

// A context is either a memory context (a picture may be selected into it) or
// a context onto a surface, never both.
struct DeviceContext {
  Bitmap* bitmap = nullptr;
  Surface* surface = nullptr;
};

namespace {

// No picture the game loads comes near this; it only bounds what a stray file
// can make us read into memory.
constexpr uint64_t kMaxBitmapFileBytes = uint64_t{256} * 1024 * 1024;

// Reads a regular file whole; false when it is missing, unreadable, empty or too big.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>* bytes) {
  OsFile file = OpenFileForReading(fileName);
  if (file == kNoOsFile) return false;
  uint64_t size = 0;
  bool ok = GetOsFileSize(file, &size) && size > 0 && size <= kMaxBitmapFileBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes->size()) {
      long got = ReadOsFile(file, bytes->data() + done, bytes->size() - done);
      if (got <= 0) break;  // the file shrank under us, or a read error
      done += static_cast<size_t>(got);
    }
    ok = done == bytes->size();
  }
  CloseOsFile(file);
  return ok;
}

// Nearest-neighbour sampling at pixel centres: destination pixel d takes the
// source pixel under its centre. Never reaches srcSize for d < dstSize.
int SampleIndex(int d, int dstSize, int srcSize) {
  return static_cast<int>((int64_t{d} * 2 + 1) * srcSize / (int64_t{2} * dstSize));
}

bool IsSurfaceContext(const DeviceContext* dc) { return dc != nullptr && dc->surface != nullptr; }

bool IsInside(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

}  // namespace

uint16_t PackRgb565(COLORREF colour) {
  uint32_t red = colour & 0xFF;
  uint32_t green = (colour >> 8) & 0xFF;
  uint32_t blue = (colour >> 16) & 0xFF;
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

COLORREF UnpackRgb565(uint16_t pixel) {
  uint32_t red = (pixel >> 11) & 0x1F;
  uint32_t green = (pixel >> 5) & 0x3F;
  uint32_t blue = pixel & 0x1F;
  // Copying the top bits into the freed low bits maps full intensity to 255.
  red = (red << 3) | (red >> 2);
  green = (green << 2) | (green >> 4);
  blue = (blue << 3) | (blue >> 2);
  return red | (green << 8) | (blue << 16);
}

Bitmap* LoadImageA(const char* fileName, uint32_t type, int width, int height, uint32_t flags) {
  if (fileName == nullptr || type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0) return nullptr;
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(fileName, &bytes)) return nullptr;
  Bitmap source;
  if (!DecodeBmp(bytes.data(), bytes.size(), &source)) return nullptr;
  bytes = std::vector<uint8_t>();

  // A requested size of 0 keeps the file's own size on that axis.
  int outWidth = width != 0 ? width : source.width;
  int outHeight = height != 0 ? height : source.height;
  if (int64_t{outWidth} * outHeight > kMaxBitmapPixels) return nullptr;
  if (outWidth == source.width && outHeight == source.height) return new Bitmap(std::move(source));

  Bitmap* picture = new Bitmap;
  picture->width = outWidth;
  picture->height = outHeight;
  picture->pixels.resize(static_cast<size_t>(outWidth) * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    const COLORREF* sourceRow = source.pixels.data() +
                                static_cast<size_t>(SampleIndex(y, outHeight, source.height)) * source.width;
    COLORREF* out = picture->pixels.data() + static_cast<size_t>(y) * outWidth;
    for (int x = 0; x < outWidth; ++x) out[x] = sourceRow[SampleIndex(x, outWidth, source.width)];
  }
  return picture;
}

int GetObjectA(Bitmap* bitmap, int size, BitmapInfo* info) {
  if (bitmap == nullptr || info == nullptr || size <= 0) return 0;
  *info = BitmapInfo{};
  info->type = 0;
  info->width = bitmap->width;
  info->height = bitmap->height;
  info->widthBytes = bitmap->width * static_cast<int32_t>(sizeof(COLORREF));
  info->planes = 1;
  info->bitsPixel = 32;
  info->bits = bitmap->pixels.data();
  return static_cast<int>(sizeof(BitmapInfo));
}

bool DeleteObject(Bitmap* bitmap) {
  if (bitmap == nullptr) return false;
  delete bitmap;
  return true;
}

DeviceContext* CreateCompatibleDC(DeviceContext*) { return new DeviceContext; }

Bitmap* SelectObject(DeviceContext* dc, Bitmap* bitmap) {
  if (dc == nullptr || bitmap == nullptr || IsSurfaceContext(dc)) return nullptr;
  Bitmap* previous = dc->bitmap;
  dc->bitmap = bitmap;
  return previous;
}

bool DeleteDC(DeviceContext* dc) {
  if (dc == nullptr) return false;
  delete dc;
  return true;
}

HRESULT GetDC(Surface* surface, DeviceContext** dc) {
  if (dc == nullptr) return DDERR_GENERIC;
  *dc = nullptr;
  if (surface == nullptr) return DDERR_GENERIC;
  if (surface->lost) return DDERR_SURFACELOST;
  DeviceContext* context = new DeviceContext;
  context->surface = surface;
  MarkSurfaceWritten(surface);  // the context may draw on it
  *dc = context;
  return DD_OK;
}

HRESULT ReleaseDC(Surface* surface, DeviceContext* dc) {
  if (surface == nullptr || dc == nullptr || dc->surface != surface) return DDERR_GENERIC;
  delete dc;
  return DD_OK;
}

bool StretchBlt(DeviceContext* dst, int x, int y, int width, int height, DeviceContext* src, int srcX, int srcY,
                int srcWidth, int srcHeight, uint32_t rop) {
  if (!IsSurfaceContext(dst) || src == nullptr || src->bitmap == nullptr || rop != SRCCOPY) return false;
  Surface* surface = dst->surface;
  const Bitmap* bitmap = src->bitmap;
  if (surface->lost) return false;
  // Mirroring by negative extents is not needed here and is refused.
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return false;
  if (srcX < 0 || srcY < 0 || int64_t{srcX} + srcWidth > bitmap->width || int64_t{srcY} + srcHeight > bitmap->height)
    return false;
  if (surface->pixels.size() < static_cast<size_t>(surface->width) * static_cast<size_t>(surface->height)) return false;
  // The destination is clipped to the surface, as drawing through a context is.
  const int firstX = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, width));
  const int endX = static_cast<int>(std::clamp<int64_t>(int64_t{surface->width} - x, firstX, width));
  for (int dy = 0; dy < height; ++dy) {
    int64_t outY = int64_t{y} + dy;
    if (outY < 0 || outY >= surface->height) continue;
    const COLORREF* sourceRow = bitmap->pixels.data() +
                                static_cast<size_t>(srcY + SampleIndex(dy, height, srcHeight)) * bitmap->width;
    uint16_t* out = surface->pixels.data() + static_cast<size_t>(outY) * surface->width;
    // Every picture the game loads is copied at its own size, where each
    // pixel samples itself: whole rows then convert in one simple loop.
    if (width == srcWidth) {
      for (int dx = firstX; dx < endX; ++dx) out[x + dx] = PackRgb565(sourceRow[srcX + dx]);
    } else {
      for (int dx = firstX; dx < endX; ++dx)
        out[x + dx] = PackRgb565(sourceRow[srcX + SampleIndex(dx, width, srcWidth)]);
    }
  }
  return true;
}

COLORREF GetPixel(DeviceContext* dc, int x, int y) {
  if (dc == nullptr) return CLR_INVALID;
  if (IsSurfaceContext(dc)) {
    const Surface* surface = dc->surface;
    if (surface->lost || !IsInside(x, y, surface->width, surface->height)) return CLR_INVALID;
    size_t at = static_cast<size_t>(y) * surface->width + x;
    if (at >= surface->pixels.size()) return CLR_INVALID;
    return UnpackRgb565(surface->pixels[at]);
  }
  const Bitmap* bitmap = dc->bitmap;
  if (bitmap == nullptr || !IsInside(x, y, bitmap->width, bitmap->height)) return CLR_INVALID;
  return bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x];
}

COLORREF SetPixel(DeviceContext* dc, int x, int y, COLORREF colour) {
  if (dc == nullptr) return CLR_INVALID;
  colour &= 0x00FFFFFF;
  if (IsSurfaceContext(dc)) {
    Surface* surface = dc->surface;
    if (surface->lost || !IsInside(x, y, surface->width, surface->height)) return CLR_INVALID;
    size_t at = static_cast<size_t>(y) * surface->width + x;
    if (at >= surface->pixels.size()) return CLR_INVALID;
    surface->pixels[at] = PackRgb565(colour);
    return UnpackRgb565(surface->pixels[at]);
  }
  Bitmap* bitmap = dc->bitmap;
  if (bitmap == nullptr || !IsInside(x, y, bitmap->width, bitmap->height)) return CLR_INVALID;
  bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x] = colour;
  return colour;
}
