#include "platform/shared/bmp.h"

#include <bit>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM" read little-endian

// Sizes of the information headers we know, the first 4 bytes after the file header.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV2HeaderSize = 52;
constexpr uint32_t kV3HeaderSize = 56;
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;

// A 40-byte header followed by bit-field compression carries its three masks
// right after the header; the longer headers hold them inside.
constexpr size_t kMaskBlockSize = 12;

enum BmpCompression : uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
};

// Run-length escape codes: a zero count followed by one of these.
enum RleEscape : uint8_t {
  kRleEndOfLine = 0,
  kRleEndOfBitmap = 1,
  kRleDelta = 2,
};

constexpr int kMaxPaletteEntries = 256;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

COLORREF MakeColorRef(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }

// One colour channel of a 16- or 32-bit pixel, given by its bit mask.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Only contiguous masks that fit in the pixel make sense; anything else is a
// damaged header. A zero mask is allowed and gives a channel that reads 0.
bool MakeChannel(uint32_t mask, int bitsPerPixel, Channel* channel) {
  if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
  *channel = Channel{};
  if (mask == 0) return true;
  int shift = std::countr_zero(mask);
  uint32_t run = mask >> shift;
  if ((run & (run + 1)) != 0) return false;
  channel->mask = mask;
  channel->shift = shift;
  channel->bits = std::popcount(run);
  return true;
}

// Scales the channel to 0..255: wider channels keep their top 8 bits, narrower
// ones are stretched so that their full value becomes 255.
uint32_t ExtractChannel(const Channel& channel, uint32_t pixel) {
  if (channel.bits == 0) return 0;
  uint32_t value = (pixel & channel.mask) >> channel.shift;
  if (channel.bits >= 8) return value >> (channel.bits - 8);
  uint32_t full = (1u << channel.bits) - 1;
  return (value * 255 + full / 2) / full;
}

struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kBiRgb;
  Channel red, green, blue;
  Channel alpha;  // bit fields in a header long enough to hold its mask; else none
  COLORREF palette[kMaxPaletteEntries] = {};
  int paletteCount = 0;
  const uint8_t* data = nullptr;  // the pixel bytes
  size_t dataSize = 0;
};

bool IsSupportedDepth(uint32_t compression, int bitsPerPixel) {
  switch (compression) {
    case kBiRgb:
      return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
             bitsPerPixel == 32;
    case kBiRle8: return bitsPerPixel == 8;
    case kBiRle4: return bitsPerPixel == 4;
    case kBiBitfields: return bitsPerPixel == 16 || bitsPerPixel == 32;
    default: return false;
  }
}

// Reads and checks the headers, the masks and the palette, and finds the pixel
// bytes. All offset arithmetic is done in 64 bits against the real file size.
bool ReadLayout(const uint8_t* bytes, size_t size, BmpLayout* layout) {
  if (size < kFileHeaderSize + 4 || ReadU16(bytes) != kBmpSignature) return false;
  uint64_t pixelOffset = ReadU32(bytes + 10);
  uint32_t headerSize = ReadU32(bytes + kFileHeaderSize);
  const uint8_t* header = bytes + kFileHeaderSize;
  if (uint64_t{kFileHeaderSize} + headerSize > size) return false;

  int64_t width = 0;
  int64_t height = 0;
  uint32_t imageSize = 0;
  uint32_t coloursUsed = 0;
  size_t paletteEntrySize = 4;
  uint64_t paletteStart = kFileHeaderSize + uint64_t{headerSize};
  if (headerSize == kCoreHeaderSize) {
    width = ReadU16(header + 4);
    height = ReadU16(header + 6);
    layout->bitsPerPixel = ReadU16(header + 10);
    layout->compression = kBiRgb;
    paletteEntrySize = 3;
    if (layout->bitsPerPixel == 16 || layout->bitsPerPixel == 32) return false;
  } else if (headerSize == kInfoHeaderSize || headerSize == kV2HeaderSize || headerSize == kV3HeaderSize ||
             headerSize == kV4HeaderSize || headerSize == kV5HeaderSize) {
    width = static_cast<int32_t>(ReadU32(header + 4));
    height = static_cast<int32_t>(ReadU32(header + 8));
    layout->bitsPerPixel = ReadU16(header + 14);
    layout->compression = ReadU32(header + 16);
    imageSize = ReadU32(header + 20);
    coloursUsed = ReadU32(header + 32);
  } else {
    return false;
  }
  if (!IsSupportedDepth(layout->compression, layout->bitsPerPixel)) return false;

  // Negative heights mark top-down rows; the compressed forms cannot be top-down.
  if (height < 0) {
    height = -height;
    layout->topDown = true;
    if (layout->compression == kBiRle8 || layout->compression == kBiRle4) return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      width * height > kMaxBitmapPixels)
    return false;
  layout->width = static_cast<int32_t>(width);
  layout->height = static_cast<int32_t>(height);

  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  if (layout->compression == kBiBitfields) {
    const uint8_t* masks = header + kInfoHeaderSize;
    if (headerSize == kInfoHeaderSize) {
      if (paletteStart + kMaskBlockSize > size) return false;
      paletteStart += kMaskBlockSize;
    }
    redMask = ReadU32(masks);
    greenMask = ReadU32(masks + 4);
    blueMask = ReadU32(masks + 8);
    // The colours never depend on it: an alpha mask that makes no sense is
    // no alpha at all.
    Channel alpha;
    if (headerSize >= kV3HeaderSize && MakeChannel(ReadU32(masks + 12), layout->bitsPerPixel, &alpha))
      layout->alpha = alpha;
  } else if (layout->bitsPerPixel == 16) {
    redMask = 0x7C00;
    greenMask = 0x03E0;
    blueMask = 0x001F;
  } else {
    redMask = 0x00FF0000;
    greenMask = 0x0000FF00;
    blueMask = 0x000000FF;
  }
  if ((layout->bitsPerPixel == 16 || layout->bitsPerPixel == 32) &&
      (!MakeChannel(redMask, layout->bitsPerPixel, &layout->red) ||
       !MakeChannel(greenMask, layout->bitsPerPixel, &layout->green) ||
       !MakeChannel(blueMask, layout->bitsPerPixel, &layout->blue)))
    return false;

  uint64_t paletteEnd = paletteStart;
  if (layout->bitsPerPixel <= 8) {
    uint32_t maxEntries = 1u << layout->bitsPerPixel;
    uint32_t count = coloursUsed == 0 ? maxEntries : coloursUsed;
    if (count > maxEntries) return false;
    paletteEnd = paletteStart + uint64_t{count} * paletteEntrySize;
    if (paletteEnd > size) return false;
    const uint8_t* entry = bytes + paletteStart;
    for (uint32_t i = 0; i < count; ++i, entry += paletteEntrySize)
      layout->palette[i] = MakeColorRef(entry[2], entry[1], entry[0]);
    layout->paletteCount = static_cast<int>(count);
  }
  if (pixelOffset < paletteEnd || pixelOffset >= size) return false;

  layout->data = bytes + pixelOffset;
  uint64_t available = size - pixelOffset;
  if (layout->compression == kBiRle8 || layout->compression == kBiRle4) {
    if (imageSize > available) return false;
    layout->dataSize = imageSize != 0 ? imageSize : static_cast<size_t>(available);
  } else {
    uint64_t stride = (static_cast<uint64_t>(width) * layout->bitsPerPixel + 31) / 32 * 4;
    if (stride * static_cast<uint64_t>(height) > available) return false;
    layout->dataSize = static_cast<size_t>(stride * height);
  }
  return true;
}

bool DecodeRows(const BmpLayout& layout, COLORREF* pixels, uint8_t* alpha) {
  const int width = layout.width;
  const size_t stride = (static_cast<size_t>(width) * layout.bitsPerPixel + 31) / 32 * 4;
  for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
    const uint8_t* row = layout.data + static_cast<size_t>(fileRow) * stride;
    int y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
    COLORREF* out = pixels + static_cast<size_t>(y) * width;
    uint8_t* outAlpha = alpha != nullptr ? alpha + static_cast<size_t>(y) * width : nullptr;
    switch (layout.bitsPerPixel) {
      case 1:
      case 4:
      case 8: {
        const int bits = layout.bitsPerPixel;
        const int perByte = 8 / bits;
        const uint32_t mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x) {
          // The leftmost pixel sits in the most significant bits of its byte.
          int shift = 8 - bits * (x % perByte + 1);
          uint32_t index = (row[x / perByte] >> shift) & mask;
          if (index >= static_cast<uint32_t>(layout.paletteCount)) return false;
          out[x] = layout.palette[index];
        }
        break;
      }
      case 16:
        for (int x = 0; x < width; ++x) {
          uint32_t value = ReadU16(row + 2 * x);
          out[x] = MakeColorRef(ExtractChannel(layout.red, value), ExtractChannel(layout.green, value),
                                ExtractChannel(layout.blue, value));
          if (outAlpha != nullptr) outAlpha[x] = static_cast<uint8_t>(ExtractChannel(layout.alpha, value));
        }
        break;
      case 24:
        for (int x = 0; x < width; ++x) out[x] = MakeColorRef(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
      case 32:
        for (int x = 0; x < width; ++x) {
          uint32_t value = ReadU32(row + 4 * x);
          out[x] = MakeColorRef(ExtractChannel(layout.red, value), ExtractChannel(layout.green, value),
                                ExtractChannel(layout.blue, value));
          if (outAlpha != nullptr) outAlpha[x] = static_cast<uint8_t>(ExtractChannel(layout.alpha, value));
        }
        break;
      default: return false;
    }
  }
  return true;
}

// Run-length data starts at the bottom row. A run that would pass the end of
// its row or of the picture, an index past the palette, or data that ends
// before the end-of-bitmap mark all make the file unreadable.
bool DecodeRunLengths(const BmpLayout& layout, COLORREF* pixels) {
  const bool fourBit = layout.compression == kBiRle4;
  const uint8_t* data = layout.data;
  const size_t size = layout.dataSize;
  const int64_t width = layout.width;
  const int64_t height = layout.height;
  const uint32_t paletteCount = static_cast<uint32_t>(layout.paletteCount);
  int64_t x = 0;
  int64_t y = 0;
  size_t i = 0;
  for (;;) {
    if (size - i < 2) return false;
    uint32_t count = data[i];
    uint32_t value = data[i + 1];
    i += 2;
    if (count > 0) {
      if (y >= height || x + count > width) return false;
      COLORREF* out = pixels + (height - 1 - y) * width + x;
      for (uint32_t k = 0; k < count; ++k) {
        uint32_t index = fourBit ? ((k % 2 == 0) ? value >> 4 : value & 0x0F) : value;
        if (index >= paletteCount) return false;
        out[k] = layout.palette[index];
      }
      x += count;
      continue;
    }
    switch (value) {
      case kRleEndOfLine:
        x = 0;
        ++y;
        if (y > height) return false;
        break;
      case kRleEndOfBitmap: return true;
      case kRleDelta:
        if (size - i < 2) return false;
        x += data[i];
        y += data[i + 1];
        i += 2;
        if (x > width || y > height) return false;
        break;
      default: {
        // An absolute run of `value` pixels, its bytes padded to a 16-bit boundary.
        size_t runBytes = fourBit ? (value + 1) / 2 : value;
        size_t padded = (runBytes + 1) & ~size_t{1};
        if (size - i < padded) return false;
        if (y >= height || x + value > width) return false;
        COLORREF* out = pixels + (height - 1 - y) * width + x;
        for (uint32_t k = 0; k < value; ++k) {
          uint32_t index = fourBit ? ((k % 2 == 0) ? data[i + k / 2] >> 4 : data[i + k / 2] & 0x0F) : data[i + k];
          if (index >= paletteCount) return false;
          out[k] = layout.palette[index];
        }
        i += padded;
        x += value;
        break;
      }
    }
  }
}

}  // namespace

bool DecodeBmp(const uint8_t* bytes, size_t size, Bitmap* picture) {
  if (picture == nullptr) return false;
  *picture = Bitmap{};
  if (bytes == nullptr) return false;
  BmpLayout layout;
  if (!ReadLayout(bytes, size, &layout)) return false;
  picture->pixels.assign(static_cast<size_t>(layout.width) * layout.height, 0);
  if (layout.alpha.bits > 0) picture->alpha.assign(picture->pixels.size(), 0);
  bool decoded = layout.compression == kBiRle8 || layout.compression == kBiRle4
                     ? DecodeRunLengths(layout, picture->pixels.data())
                     : DecodeRows(layout, picture->pixels.data(),
                                  picture->alpha.empty() ? nullptr : picture->alpha.data());
  if (!decoded) {
    *picture = Bitmap{};
    return false;
  }
  picture->width = layout.width;
  picture->height = layout.height;
  return true;
}
