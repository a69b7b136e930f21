/*
 * Checks the BMP decoder, and the drawing calls that carry a picture to a surface, against files
 * built in memory. A test fills a BmpFields record and BuildBmp lays it out as bytes; EncodeGrid
 * sits on top of both and stores a known grid of colours in a chosen format, so that the decoded
 * picture can be compared pixel by pixel. Broken files come from patching or cutting such bytes,
 * or from fields that contradict each other. Loader tests write the bytes to a scratch folder
 * first, and the surface tests compare 16-bit 5-6-5 pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/shared/bmp.h"
#include "platform/shared/gdi.h"
#include "tests/scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, as BMP stores its numbers. The bytes must already exist, since nothing here grows
// the vector or checks the position; bits above the low 16 are dropped.
void Put16(Bytes* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<uint8_t>(value);
  (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Grows the vector first, because Put16 writes in place.
void Append16(Bytes* bytes, uint32_t value) {
  bytes->resize(bytes->size() + 2);
  Put16(bytes, bytes->size() - 2, value);
}

void Append32(Bytes* bytes, uint32_t value) {
  bytes->resize(bytes->size() + 4);
  Put32(bytes, bytes->size() - 4, value);
}

// Where the fields of a 40-byte (or longer) header sit in the file.
constexpr size_t kOffBitsAt = 10;
// The 14-byte file header comes first, so the width, 4 bytes into the picture header, sits at 14 +
// 4 = 18. A 12-byte header packs its fields more tightly, and these offsets do not fit it.
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kColoursUsedAt = 46;

// The defaults describe a 1 x 1 uncompressed 24-bit picture. Fields are independent: coloursUsed
// does not follow the palette's length, and imageSize does not follow pixelData, so a test sets
// each one it needs. A negative height means that the top row is stored first.
struct BmpFields {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  uint32_t coloursUsed = 0;
  std::vector<COLORREF> palette;
  std::vector<uint32_t> masks;  // after a 40-byte header, or inside a longer one
  Bytes pixelData;
};

// Writes the fields as they are given, without checking that they agree, so a test can describe a
// file that contradicts itself. The order is file header, picture header, masks, palette, pixels.
Bytes BuildBmp(const BmpFields& f) {
  Bytes out;
  Append16(&out, 0x4D42);
  Append32(&out, 0);  // file size, patched below
  Append32(&out, 0);
  Append32(&out, 0);  // pixel offset, patched below
  size_t headerStart = out.size();
  Append32(&out, f.headerSize);
  // The 12-byte core header holds 16-bit sizes and ends after the depth, so compression, image
  // size, colour count and masks are not written for it.
  if (f.headerSize == 12) {
    Append16(&out, static_cast<uint32_t>(f.width));
    Append16(&out, static_cast<uint32_t>(f.height));
    Append16(&out, 1);
    Append16(&out, f.bits);
  } else {
    Append32(&out, static_cast<uint32_t>(f.width));
    Append32(&out, static_cast<uint32_t>(f.height));
    Append16(&out, 1);
    Append16(&out, f.bits);
    Append32(&out, f.compression);
    Append32(&out, f.imageSize);
    Append32(&out, 2835);
    Append32(&out, 2835);
    Append32(&out, f.coloursUsed);
    Append32(&out, 0);
    for (uint32_t mask : f.masks) Append32(&out, mask);
    // Masks start 40 bytes into the header in either form. A longer header is then filled up with
    // zeros to its stated size: 40 + 12 bytes of masks grow to 56, 108 or 124.
    if (f.headerSize > 40) out.resize(headerStart + f.headerSize, 0);
  }
  // A COLORREF has red in its low byte, while the file wants blue, green, red. The fourth, unused
  // byte exists only in palettes of the longer headers.
  for (COLORREF colour : f.palette) {
    out.push_back(static_cast<uint8_t>(colour >> 16));
    out.push_back(static_cast<uint8_t>(colour >> 8));
    out.push_back(static_cast<uint8_t>(colour));
    if (f.headerSize != 12) out.push_back(0);
  }
  // Must come before the pixels are added: at this moment the length of the output is the offset
  // at which they begin. The file size at 2 is patched after them for the same reason.
  Put32(&out, kOffBitsAt, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), f.pixelData.begin(), f.pixelData.end());
  Put32(&out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

// Each channel must fit 8 bits, or it would spill into the next one.
COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Channels the 5- and 6-bit formats keep exactly (0 and full only), and a
// wider set for the formats that keep 8 bits.
const std::vector<COLORREF> kFullChannelColours = {Rgb(0, 0, 0),     Rgb(255, 255, 255), Rgb(255, 0, 0),
                                                   Rgb(0, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 255, 0),
                                                   Rgb(0, 255, 255), Rgb(255, 0, 255)};
const std::vector<COLORREF> kRichColours = {Rgb(0x12, 0x34, 0x56), Rgb(0, 0, 0),          Rgb(255, 255, 255),
                                            Rgb(0x80, 0x01, 0xFE), Rgb(0xC3, 0x5A, 0x0F), Rgb(1, 2, 3),
                                            Rgb(0xFF, 0, 0x7F),    Rgb(0x40, 0xA0, 0x20)};

struct Grid {
  int width;
  int height;
  std::vector<COLORREF> pixels;  // top row first
};

// 11 wide so that 1- and 4-bit rows cross byte boundaries and every depth pads.
Grid MakeGrid(const std::vector<COLORREF>& colours, size_t colourCount) {
  Grid grid{11, 3, {}};
  // Each row starts three colours further on: with eight colours the rows begin at 0, 3 and 6, so
  // a picture decoded upside down does not match.
  for (int y = 0; y < grid.height; ++y)
    for (int x = 0; x < grid.width; ++x) grid.pixels.push_back(colours[(x + 3 * y) % colourCount]);
  return grid;
}

// Brings an 8-bit channel into the bits of a mask. A narrow channel keeps the top bits: 255 under
// 0xF800 becomes 31, then 0xF800. A wide one gets zeros below: 0x12 in ten bits is 0x48.
uint32_t QuantiseChannel(uint32_t value8, uint32_t mask) {
  // Counting the trailing zeros of 0 is undefined, so an absent channel leaves here.
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  int bits = __builtin_popcount(mask);
  uint32_t value = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (value << shift) & mask;
}

// One way of storing a picture, as EncodeGrid takes it; the name only labels failures.
struct Format {
  const char* name;
  uint32_t headerSize;
  uint16_t bits;
  uint32_t compression;
  bool topDown;
  std::vector<uint32_t> masks;  // red, green, blue; empty for the default layout
};

// Stores the grid in the given format and returns the whole file. For depths up to 8 the palette
// must hold each colour of the grid; deeper formats ignore it. It is taken by value because a core
// header needs it lengthened.
Bytes EncodeGrid(const Format& format, const Grid& grid, std::vector<COLORREF> palette) {
  const int bits = format.bits;
  // Rows are padded to a multiple of 4 bytes. At 11 pixels a 1-bit row needs 11 bits and takes 4
  // bytes; a 24-bit row needs 33 bytes and takes (264 + 31) / 32 * 4 = 36.
  const size_t stride = (static_cast<size_t>(grid.width) * bits + 31) / 32 * 4;
  Bytes data(stride * grid.height, 0);
  std::vector<uint32_t> masks = format.masks;
  // The default layouts, 5-5-5 and 8-8-8, are used for encoding alone. The file gets format.masks,
  // which stays empty here, so the decoder has to know these layouts by itself.
  if (masks.empty() && bits == 16) masks = {0x7C00, 0x03E0, 0x001F};
  if (masks.empty() && bits == 32) masks = {0xFF0000, 0xFF00, 0xFF};
  for (int y = 0; y < grid.height; ++y) {
    // A bottom-up file begins with the lowest row: of three rows, row 0 goes to file row 2.
    int fileRow = format.topDown ? y : grid.height - 1 - y;
    uint8_t* row = data.data() + fileRow * stride;
    for (int x = 0; x < grid.width; ++x) {
      COLORREF c = grid.pixels[y * grid.width + x];
      uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (bits <= 8) {
        // The search has no end test and relies on the colour being in the palette; of equal
        // entries the first wins.
        uint32_t index = 0;
        while (palette[index] != c) ++index;
        int perByte = 8 / bits;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 8 - 4 * 1 = 4
        // and x = 1 by 0. Combining with OR works because the data started as zeros.
        row[x / perByte] |= static_cast<uint8_t>(index << (8 - bits * (x % perByte + 1)));
      } else if (bits == 24) {
        row[3 * x] = static_cast<uint8_t>(b);
        row[3 * x + 1] = static_cast<uint8_t>(g);
        row[3 * x + 2] = static_cast<uint8_t>(r);
      } else {
        uint32_t value = QuantiseChannel(r, masks[0]) | QuantiseChannel(g, masks[1]) | QuantiseChannel(b, masks[2]);
        // Low byte first, two or four bytes to a pixel.
        for (int i = 0; i < bits / 8; ++i) row[x * (bits / 8) + i] = static_cast<uint8_t>(value >> (8 * i));
      }
    }
  }
  BmpFields fields;
  fields.headerSize = format.headerSize;
  fields.width = grid.width;
  // The sign of the height is the file's only mark of row order.
  fields.height = format.topDown ? -grid.height : grid.height;
  fields.bits = format.bits;
  fields.compression = format.compression;
  fields.masks = format.masks;
  if (bits <= 8) {
    // The core header has no colour count: its palette is always full.
    if (format.headerSize == 12) palette.resize(size_t{1} << bits, 0);
    else fields.coloursUsed = static_cast<uint32_t>(palette.size());
    fields.palette = palette;
  }
  fields.pixelData = data;
  return BuildBmp(fields);
}

// Compares a decoded picture with colours listed top row first. The size checks come first and end
// this helper when they fail, so the loop cannot index past either list; the calling test still
// goes on.
void ExpectPixels(const Bitmap& picture, int width, int height, const std::vector<COLORREF>& expected) {
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  ASSERT_EQ(picture.pixels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(picture.pixels[i], expected[i]) << "pixel " << i % width << ", " << i / width;
}

TEST(BmpDecode, EveryDepthAndDirectionGivesThePictureBack) {
  // Compression 0 is uncompressed and 3 means that channel masks are stored, which is why the rows
  // with masks, and no others, use 3.
  const Format formats[] = {
      {"1-bit bottom-up", 40, 1, 0, false, {}},
      {"1-bit top-down", 40, 1, 0, true, {}},
      {"4-bit", 40, 4, 0, false, {}},
      {"4-bit top-down", 40, 4, 0, true, {}},
      {"8-bit", 40, 8, 0, false, {}},
      {"8-bit top-down", 40, 8, 0, true, {}},
      {"8-bit core header", 12, 8, 0, false, {}},
      {"24-bit core header", 12, 24, 0, false, {}},
      {"16-bit 5-5-5", 40, 16, 0, false, {}},
      {"16-bit 5-5-5 top-down", 40, 16, 0, true, {}},
      {"16-bit 5-6-5 fields", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F}},
      {"16-bit 4-4-4 fields in a v5 header", 124, 16, 3, true, {0x0F00, 0x00F0, 0x000F}},
      {"24-bit", 40, 24, 0, false, {}},
      {"24-bit top-down", 40, 24, 0, true, {}},
      {"24-bit v4 header", 108, 24, 0, false, {}},
      {"32-bit", 40, 32, 0, false, {}},
      {"32-bit top-down", 40, 32, 0, true, {}},
      {"32-bit fields, red low", 40, 32, 3, false, {0x000000FF, 0x0000FF00, 0x00FF0000}},
      {"32-bit fields in a v5 header", 124, 32, 3, false, {0xFF000000, 0x00FF0000, 0x0000FF00}},
      {"32-bit 10-bit fields", 56, 32, 3, true, {0x3FF00000, 0x000FFC00, 0x000003FF}},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    // Channels of 8 bits or more keep every colour; narrower ones only 0 and full.
    bool lossless = format.bits <= 8 || format.bits == 24 || (format.bits == 32 && format.masks.empty());
    if (!format.masks.empty())
      lossless = std::all_of(format.masks.begin(), format.masks.end(),
                             [](uint32_t mask) { return __builtin_popcount(mask) >= 8; });
    // Palette entries hold 8 bits a channel, so paletted formats can take the rich colours at any
    // depth. A 5-6-5 file cannot: 0x12 would lose its low bits, and the comparison would fail
    // without any decoder error.
    const std::vector<COLORREF>& colours = lossless ? kRichColours : kFullChannelColours;
    // One bit can index two entries. Eight colours fit the other paletted depths.
    size_t count = format.bits == 1 ? 2 : colours.size();
    Grid grid = MakeGrid(colours, count);
    Bytes file = EncodeGrid(format, grid, std::vector<COLORREF>(colours.begin(), colours.begin() + count));
    Bitmap picture;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &picture));
    ExpectPixels(picture, grid.width, grid.height, grid.pixels);
  }
}

TEST(BmpDecode, NarrowChannelsStretchToFullRange) {
  // 5-5-5 pixel with red 16, green 1, blue 30: 16 * 255 / 31 = 131.6 -> 132,
  // 1 * 255 / 31 = 8.2 -> 8, 30 * 255 / 31 = 246.8 -> 247 (rounded).
  BmpFields fields;
  fields.bits = 16;
  // One 2-byte pixel and two bytes of padding, since even a row of a single pixel fills 4 bytes.
  fields.pixelData = {0, 0, 0, 0};
  uint32_t pixel = (16u << 10) | (1u << 5) | 30u;
  Put16(&fields.pixelData, 0, pixel);
  Bytes file = BuildBmp(fields);
  Bitmap picture;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &picture));
  EXPECT_EQ(picture.pixels[0], Rgb(132, 8, 247));

  // 5-6-5 green 33: 33 * 255 / 63 = 133.6 -> 134.
  fields.compression = 3;
  // The masks go between header and pixels, so BuildBmp moves the pixel offset from 54 to 66.
  fields.masks = {0xF800, 0x07E0, 0x001F};
  // Overwrites the earlier pixel; red and blue are now 0, which leaves green to be judged alone.
  Put16(&fields.pixelData, 0, 33u << 5);
  file = BuildBmp(fields);
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &picture));
  EXPECT_EQ(picture.pixels[0], Rgb(0, 134, 0));
}

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kSkipped = 0;  // what a compressed file leaves where it writes nothing

TEST(BmpDecode, RunLength8WithEveryEscape) {
  // Entry 0 is white, so a pixel the stream skips, which comes out as 0, cannot be mistaken for
  // one written with index 0.
  const std::vector<COLORREF> palette = {kWhite, Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200)};
  BmpFields fields;
  fields.width = 6;
  fields.height = 3;
  fields.bits = 8;
  // Run-length coding with a byte per index: a pair is a count and an index, and a count of 0
  // introduces an escape.
  fields.compression = 1;
  fields.coloursUsed = 4;
  fields.palette = palette;
  fields.pixelData = {
      3, 1,              // bottom row: three of 1
      0, 3, 2, 3, 1, 0,  // absolute 2 3 1, padded to an even length
      0, 0,              // end of line
      2, 2,              // middle row: two of 2
      0, 2, 2, 1,        // delta: right 2, up 1 -> top row, x 4
      2, 3,              // two of 3
      0, 1,              // end of bitmap
  };
  Bytes file = BuildBmp(fields);
  Bitmap picture;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &picture));
  const COLORREF k = kSkipped, p1 = palette[1], p2 = palette[2], p3 = palette[3];
  // The picture is listed from the top while the stream starts at the bottom, so the stream's
  // first line is the last row here.
  ExpectPixels(picture, 6, 3,
               {k, k, k, k, p3, p3,  //
                p2, p2, k, k, k, k,  //
                p1, p1, p1, p2, p3, p1});
}

TEST(BmpDecode, RunLength4WithOddRunsAndPadding) {
  std::vector<COLORREF> palette;
  // No entry is black, so skipped pixels stand out here too, even beside index 0.
  for (uint32_t i = 0; i < 6; ++i) palette.push_back(Rgb(40 * i + 10, 255 - 40 * i, 7 * i));
  BmpFields fields;
  fields.width = 7;
  fields.height = 2;
  fields.bits = 4;
  fields.compression = 2;
  fields.coloursUsed = 6;
  fields.palette = palette;
  // A run alternates the two halves of its byte, so three pixels of 0x12 are 1 2 1. An absolute
  // run packs two pixels to a byte: for 3 4 5 the last half of 0x50 is filler.
  fields.pixelData = {
      3, 0x12,                       // bottom row: 1 2 1
      0, 3,    0x34, 0x50,           // absolute 3 4 5 (two bytes, already even)
      0, 0,                          // end of line, the last pixel left alone
      0, 5,    0x21, 0x03, 0x40, 0,  // absolute 2 1 0 3 4, three bytes padded to four
      2, 0x55,                       // 5 5
      0, 1,
  };
  // States the exact length of the stream, where the 8-bit test leaves the field at 0; both must
  // decode.
  fields.imageSize = static_cast<uint32_t>(fields.pixelData.size());
  Bytes file = BuildBmp(fields);
  Bitmap picture;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &picture));
  const std::vector<COLORREF>& p = palette;
  ExpectPixels(picture, 7, 2,
               {p[2], p[1], p[0], p[3], p[4], p[5], p[5],  //
                p[1], p[2], p[1], p[3], p[4], p[5], kSkipped});
}

// A valid 2 x 2 8-bit file with a two-colour palette, the base for the hostile cases.
BmpFields SmallPalettedFields() {
  BmpFields fields;
  fields.width = 2;
  fields.height = 2;
  fields.bits = 8;
  fields.coloursUsed = 2;
  fields.palette = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  // A row is two indices and two padding bytes. The file has 54 bytes of headers, 8 of palette and
  // 8 of pixels: 70 in all, with the pixels at 62. The cuts and patches below count on these
  // positions.
  fields.pixelData = {0, 1, 0, 0, 1, 0, 0, 0};
  return fields;
}

// The same 2 x 2 picture and two-colour palette with a run-length stream instead of rows. A row
// thus holds two pixels, and an index above 1 has no colour.
BmpFields SmallRunLengthFields(Bytes stream) {
  BmpFields fields = SmallPalettedFields();
  fields.compression = 1;
  fields.pixelData = stream;
  return fields;
}

// Works on its own copy, so the cases can share one base.
Bytes Patched32(Bytes bytes, size_t at, uint32_t value) {
  Put32(&bytes, at, value);
  return bytes;
}

TEST(BmpDecode, HostileFilesGiveNoPicture) {
  const Bytes base = BuildBmp(SmallPalettedFields());
  {
    // Were the base refused as well, the cases patched from it would be refused whatever their
    // patch did, and would prove nothing.
    Bitmap picture;
    ASSERT_TRUE(DecodeBmp(base.data(), base.size(), &picture)) << "the base case must be valid";
  }
  BmpFields fields32;
  fields32.bits = 32;
  fields32.compression = 3;
  fields32.pixelData = {0, 0, 0, 0};

  // The bytes are made by a function, so a file is built when its turn comes, under its own trace.
  struct Case {
    const char* name;
    std::function<Bytes()> make;
  };
  // Cut at 30, the file ends inside the header, which runs from 14 to 54; cut at 56, it keeps two
  // of the palette's eight bytes. A pixel offset of 56 points into that same palette, which ends
  // at 62.
  const Case cases[] = {
      {"empty", [] { return Bytes{}; }},
      {"signature only",
       [] {
         return Bytes{'B', 'M'};
       }},
      {"wrong signature",
       [&] {
         Bytes b = base;
         b[0] = 'X';
         return b;
       }},
      {"cut inside the header", [&] { return Bytes(base.begin(), base.begin() + 30); }},
      {"cut inside the palette", [&] { return Bytes(base.begin(), base.begin() + 56); }},
      {"one pixel byte short", [&] { return Bytes(base.begin(), base.end() - 1); }},
      {"unknown header size", [&] { return Patched32(base, 14, 41); }},
      {"header size past the file", [&] { return Patched32(base, 14, 0xFFFFFFF0u); }},
      {"zero width", [&] { return Patched32(base, kWidthAt, 0); }},
      {"negative width", [&] { return Patched32(base, kWidthAt, static_cast<uint32_t>(-2)); }},
      {"zero height", [&] { return Patched32(base, kHeightAt, 0); }},
      {"most negative height", [&] { return Patched32(base, kHeightAt, 0x80000000u); }},
      {"width past the limit", [&] { return Patched32(base, kWidthAt, 16385); }},
      {"top-down height past the limit", [&] { return Patched32(base, kHeightAt, static_cast<uint32_t>(-16385)); }},
      {"huge width, tiny file", [&] { return Patched32(base, kWidthAt, 0x7FFFFFFFu); }},
      {"unsupported depth 2",
       [&] {
         Bytes b = base;
         // The depth is a 2-byte field. Patched32 would also overwrite the start of the
         // compression field, which follows at 30.
         Put16(&b, kBitsAt, 2);
         return b;
       }},
      {"unsupported depth 0",
       [&] {
         Bytes b = base;
         Put16(&b, kBitsAt, 0);
         return b;
       }},
      {"depth 64",
       [&] {
         Bytes b = base;
         Put16(&b, kBitsAt, 64);
         return b;
       }},
      {"embedded picture format", [&] { return Patched32(base, kCompressionAt, 4); }},
      {"8-bit runs on a 4-bit file",
       [&] {
         Bytes b = Patched32(base, kCompressionAt, 1);
         Put16(&b, kBitsAt, 4);
         return b;
       }},
      {"bit fields on an 8-bit file", [&] { return Patched32(base, kCompressionAt, 3); }},
      {"palette longer than the depth allows", [&] { return Patched32(base, kColoursUsedAt, 257); }},
      {"palette count overflowing", [&] { return Patched32(base, kColoursUsedAt, 0xFFFFFFFFu); }},
      {"pixel offset inside the palette", [&] { return Patched32(base, kOffBitsAt, 56); }},
      {"pixel offset past the end", [&] { return Patched32(base, kOffBitsAt, static_cast<uint32_t>(base.size())); }},
      {"pixel offset near 4 GiB", [&] { return Patched32(base, kOffBitsAt, 0xFFFFFFFFu); }},
      {"index past a short palette",
       [&] {
         Bytes b = base;
         // Eight bytes from the end is the first pixel byte; it now asks for a third colour out of
         // two.
         b[b.size() - 8] = 2;
         return b;
       }},
      {"1-bit index past a one-entry palette",
       [] {
         BmpFields f;
         f.bits = 1;
         f.coloursUsed = 1;
         f.palette = {Rgb(9, 9, 9)};
         // The top bit is the leftmost pixel, so 0x80 asks for index 1 while the palette holds
         // index 0 alone.
         f.pixelData = {0x80, 0, 0, 0};
         return BuildBmp(f);
       }},
      {"bit-field masks missing",
       [&] {
         Bytes b = BuildBmp(fields32);
         return Bytes(b.begin(), b.begin() + 54 + 8);
       }},
      {"scattered mask",
       [&] {
         BmpFields f = fields32;
         // The red mask has two separate groups of ones. None of the masks overlap, so the gap in
         // red is what must be refused.
         f.masks = {0x00FF00FF, 0x0000FF00, 0xFF000000};
         return BuildBmp(f);
       }},
      {"16-bit mask wider than the pixel",
       [&] {
         BmpFields f = fields32;
         f.bits = 16;
         // The red mask covers bits 16 to 20, and a 16-bit pixel ends at bit 15.
         f.masks = {0x1F0000, 0x07E0, 0x001F};
         return BuildBmp(f);
       }},
      {"runs on a top-down file",
       [] {
         BmpFields f = SmallRunLengthFields({0, 1});
         // The stream is just an end mark, leaving the negative height as the fault: run-length
         // files are stored bottom-up.
         f.height = -2;
         return BuildBmp(f);
       }},
      {"run past the row",
       [] {
         // A run of three in a row two pixels wide.
         return BuildBmp(SmallRunLengthFields({3, 1, 0, 1}));
       }},
      {"absolute run past the row",
       [] {
         return BuildBmp(SmallRunLengthFields({0, 3, 1, 1, 1, 0, 0, 1}));
       }},
      {"absolute run past the data",
       [] {
         return BuildBmp(SmallRunLengthFields({0, 4, 1, 1}));
       }},
      {"absolute run missing its padding",
       [] {
         // Read without the pad byte, the 0 1 after the run would pass for an end mark.
         BmpFields f = SmallRunLengthFields({0, 3, 1, 1, 1, 0, 1});
         // Wide enough for the run of three, so that the row limit does not refuse the file before
         // the padding matters. With the 0 taken as padding, a lone 1 is left and there is no end
         // mark.
         f.width = 3;
         return BuildBmp(f);
       }},
      {"delta past the right edge",
       [] {
         // An escape of 2 carries steps to the right and up; three to the right from column 0
         // leaves a 2-pixel row.
         return BuildBmp(SmallRunLengthFields({0, 2, 3, 0, 0, 1}));
       }},
      {"delta past the top",
       [] {
         return BuildBmp(SmallRunLengthFields({0, 2, 0, 3, 0, 1}));
       }},
      {"delta cut short",
       [] {
         // The step upwards is missing.
         return BuildBmp(SmallRunLengthFields({0, 2, 1}));
       }},
      {"pixels above the last row",
       [] {
         // Two line ends move past both rows, and the run that follows has no row to go to.
         return BuildBmp(SmallRunLengthFields({0, 0, 0, 0, 1, 1, 0, 1}));
       }},
      {"end of line past the last row",
       [] {
         // Nothing is drawn here: the third line end alone is one more than two rows allow.
         return BuildBmp(SmallRunLengthFields({0, 0, 0, 0, 0, 0, 0, 1}));
       }},
      {"no end of bitmap",
       [] {
         // Both rows are filled completely, so a decoder that stops once the picture is full would
         // wrongly accept this.
         return BuildBmp(SmallRunLengthFields({2, 1, 0, 0, 2, 1}));
       }},
      {"run index past the palette",
       [] {
         return BuildBmp(SmallRunLengthFields({2, 5, 0, 1}));
       }},
      {"absolute index past the palette",
       [] {
         BmpFields f = SmallRunLengthFields({0, 3, 1, 7, 1, 0, 0, 1});
         // Makes room for all three indices, leaving the 7 in the middle as the fault.
         f.width = 3;
         return BuildBmp(f);
       }},
      {"stated data size past the file",
       [] {
         BmpFields f = SmallRunLengthFields({0, 1});
         // The stream is two bytes long, one fewer than stated.
         f.imageSize = 3;
         return BuildBmp(f);
       }},
      {"stated data size cutting the end mark off",
       [] {
         BmpFields f = SmallRunLengthFields({2, 1, 0, 1});
         // The stated size covers the run 2, 1 and no more; the end mark is in the file but
         // outside the data it declares.
         f.imageSize = 2;
         return BuildBmp(f);
       }},
      // Run-length data is tiny whatever the dimensions, so only the pixel
      // limit stands between this header and a 1 GiB picture.
      {"runs on a picture past the pixel limit",
       [] {
         BmpFields f = SmallRunLengthFields({0, 1});
         // 16384 * 16384 is 2^28 pixels, 1 GiB at 4 bytes each, although each side is below the
         // 16385 used in the limit cases above.
         f.width = 16384;
         f.height = 16384;
         return BuildBmp(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.make();
    // A heap copy of exactly the file's size, so the sanitizer sees any read past it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    Bitmap picture;
    // Starts with leftovers, so the checks below show that a refusal clears the picture and does
    // not merely leave it alone.
    picture.width = 5;
    picture.pixels.assign(3, 1);
    EXPECT_FALSE(DecodeBmp(exact.get(), file.size(), &picture));
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
    EXPECT_TRUE(picture.pixels.empty());
  }
}

TEST(BmpDecode, EveryTruncationOfAValidFileIsRefused) {
  // Cutting a file anywhere must never read past the cut.
  const Bytes files[] = {BuildBmp(SmallPalettedFields()),
                         BuildBmp(SmallRunLengthFields({2, 1, 0, 0, 0, 2, 1, 0, 0, 1}))};
  for (const Bytes& file : files) {
    // Takes each length from 0 to one byte short. In the first file the last byte is mere row
    // padding, and its loss must still be refused; in the second it is half of the end mark.
    for (size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(size);
      std::unique_ptr<uint8_t[]> cut(new uint8_t[size]);
      std::copy(file.begin(), file.begin() + size, cut.get());
      Bitmap picture;
      EXPECT_FALSE(DecodeBmp(cut.get(), size, &picture));
    }
  }
}

// Flipping bytes of valid files in every format must give either a picture of
// the size its header states or none, and never touch memory outside the file.
TEST(BmpDecode, RandomlyDamagedFilesNeverOverrun) {
  std::vector<Bytes> seeds;
  const Format formats[] = {{"1", 40, 1, 0, false, {}},   {"4", 40, 4, 0, true, {}},
                            {"8", 12, 8, 0, false, {}},   {"16", 124, 16, 3, false, {0xF800, 0x07E0, 0x001F}},
                            {"24", 40, 24, 0, false, {}}, {"32", 40, 32, 3, true, {0xFF, 0xFF00, 0xFF0000}}};
  for (const Format& format : formats) {
    // Eight colours fit a 4-bit index; the 1-bit seed has room for two.
    size_t count = format.bits == 1 ? 2 : kFullChannelColours.size();
    seeds.push_back(
        EncodeGrid(format, MakeGrid(kFullChannelColours, count),
                   std::vector<COLORREF>(kFullChannelColours.begin(), kFullChannelColours.begin() + count)));
  }
  seeds.push_back(BuildBmp(SmallRunLengthFields({2, 1, 0, 0, 0, 2, 1, 0, 0, 1})));
  // Three pixels 1 0 1 as an absolute run in two bytes, a line end, two pixels of 1, then the end
  // mark. The width is raised to 3 below to fit the run.
  BmpFields rle4 = SmallRunLengthFields({0, 3, 0x10, 0x10, 0, 0, 2, 0x11, 0, 1});
  rle4.width = 3;
  rle4.bits = 4;
  rle4.compression = 2;
  seeds.push_back(BuildBmp(rle4));

  // A fixed seed makes a failure repeatable. The C++ standard fixes this generator's output, and
  // taking remainders avoids the distribution classes, whose results differ between libraries.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    // Damages a copy, so each round starts from an intact file. With eight seeds, 3000 rounds give
    // each one 375 turns.
    Bytes file = seeds[round % seeds.size()];
    int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      // Mostly the headers, where the lies that matter are.
      size_t at = random() % 2 == 0 ? random() % 70 % file.size() : random() % file.size();
      // The new byte is random and may equal the old one, so a round can leave its file unchanged.
      file[at] = static_cast<uint8_t>(random());
    }
    // About one file in eight is also cut, to anything from empty to one byte short.
    if (random() % 8 == 0) file.resize(random() % file.size());
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    Bitmap picture;
    // Damage may still leave a readable file, so both outcomes pass; what counts is that the
    // picture's size and its pixel count agree.
    if (DecodeBmp(exact.get(), file.size(), &picture)) {
      ASSERT_GT(picture.width, 0);
      ASSERT_GT(picture.height, 0);
      ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
    } else {
      ASSERT_TRUE(picture.pixels.empty());
    }
  }
}

// Files for the loader live in a fresh folder per test.
class BmpLoad : public ::testing::Test {
 protected:
  // Returns the path even when the file could not be opened. The check is EXPECT because gtest's
  // ASSERT returns without a value and does not compile in a function that returns one, hence the
  // separate null test.
  std::string Write(const char* name, const Bytes& bytes) {
    std::string path = folder_ + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      // An empty vector may have a null data pointer, which fwrite should not be given; the file
      // is still created, with length 0.
      if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return path;
  }
  // Must be declared before folder_: members are initialised in this order, and folder_ takes its
  // path from here.
  ScratchFolder scratch_{"bmp"};
  const std::string folder_ = scratch_.path().string();
};

constexpr uint32_t kLoadFlags = LR_LOADFROMFILE | LR_CREATEDIBSECTION;

// A 24-bit picture with a distinct colour in every pixel.
Bytes NumberedPicture(int width, int height, std::vector<COLORREF>* pixels) {
  Grid grid{width, height, {}};
  // Red tells the column and green the row, so a sample from the wrong place shows. The colours
  // stay distinct up to 26 columns and 13 rows; beyond that a channel passes 255 and spills into
  // the next.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grid.pixels.push_back(Rgb(10 * x + 1, 20 * y + 2, 100));
  *pixels = grid.pixels;
  return EncodeGrid({"24-bit", 40, 24, 0, false, {}}, grid, {});
}

TEST_F(BmpLoad, StretchesToTheRequestedSizeFromPixelCentres) {
  std::vector<COLORREF> source;
  std::string path3x2 = Write("three.bmp", NumberedPicture(3, 2, &source));
  auto at = [&](int x, int y) { return source[y * 3 + x]; };
  struct Case {
    int width, height;
    std::vector<COLORREF> expected;
  };
  // 3 -> 5 samples columns (2d + 1) * 3 / 10 = 0 0 1 2 2; 2 -> 4 rows 0 0 1 1;
  // 3 -> 2 columns (2d + 1) * 3 / 4 = 0 2; 2 -> 1 row (1 * 2 / 2) = 1.
  const Case cases[] = {
      {3, 2, {at(0, 0), at(1, 0), at(2, 0), at(0, 1), at(1, 1), at(2, 1)}},
      {0, 0, {at(0, 0), at(1, 0), at(2, 0), at(0, 1), at(1, 1), at(2, 1)}},
      {5, 4, {at(0, 0), at(0, 0), at(1, 0), at(2, 0), at(2, 0),  //
              at(0, 0), at(0, 0), at(1, 0), at(2, 0), at(2, 0),  //
              at(0, 1), at(0, 1), at(1, 1), at(2, 1), at(2, 1),  //
              at(0, 1), at(0, 1), at(1, 1), at(2, 1), at(2, 1)}},
      {2, 1, {at(0, 1), at(2, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Bitmap* picture = LoadImageA(path3x2.c_str(), IMAGE_BITMAP, c.width, c.height, kLoadFlags);
    ASSERT_NE(picture, nullptr);
    // A requested size of 0 means the file's own, here 3 x 2.
    ExpectPixels(*picture, c.width == 0 ? 3 : c.width, c.height == 0 ? 2 : c.height, c.expected);
    BitmapInfo info;
    EXPECT_GT(GetObjectA(picture, sizeof info, &info), 0);
    EXPECT_EQ(info.width, picture->width);
    EXPECT_EQ(info.height, picture->height);
    // The caller owns what LoadImageA returns, so each round deletes its picture.
    EXPECT_TRUE(DeleteObject(picture));
  }
}

TEST_F(BmpLoad, MissingOrUnreadableFilesGiveNoPicture) {
  Bytes good = BuildBmp(SmallPalettedFields());
  const std::string paths[] = {
      folder_ + "/absent.bmp",
      folder_,  // a folder, not a file
      Write("empty.bmp", {}),
      Write("cut.bmp", Bytes(good.begin(), good.end() - 1)),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadImageA(path.c_str(), IMAGE_BITMAP, 4, 4, kLoadFlags), nullptr);
  }
  // The same bytes uncut, so the refusals that follow come from the flags or the requested size
  // and not from the file.
  std::string valid = Write("good.bmp", good);
  EXPECT_EQ(LoadImageA(valid.c_str(), IMAGE_BITMAP, 4, 4, 0), nullptr) << "only files are loaded";
  EXPECT_EQ(LoadImageA(valid.c_str(), IMAGE_BITMAP, -1, 4, kLoadFlags), nullptr);
  EXPECT_EQ(LoadImageA(valid.c_str(), IMAGE_BITMAP, 16385, 1, kLoadFlags), nullptr);
}

// The path a picture takes into a surface: loaded, selected into a memory
// context and stretched onto the surface's context in the surface's format.
TEST_F(BmpLoad, PictureReachesASurfaceAs565) {
  Grid grid{2, 1, {Rgb(255, 255, 255), Rgb(0x12, 0x34, 0x56)}};
  std::string path = Write("two.bmp", EncodeGrid({"24-bit", 40, 24, 0, false, {}}, grid, {}));
  // The loader does the enlarging, 2 x 1 to 4 x 2; the later copy onto the surface is one to one.
  Bitmap* picture = LoadImageA(path.c_str(), IMAGE_BITMAP, 4, 2, kLoadFlags);
  ASSERT_NE(picture, nullptr);
  DeviceContext* memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(memory, nullptr);
  SelectObject(memory, picture);

  // One guard pixel around the 4 x 2 area shows that nothing outside it is touched.
  constexpr uint16_t kGuard = 0xA5A5;
  Surface surface;
  surface.width = 6;
  surface.height = 4;
  surface.pixels.assign(24, kGuard);
  DeviceContext* dc = nullptr;
  ASSERT_EQ(GetDC(&surface, &dc), DD_OK);
  EXPECT_TRUE(StretchBlt(dc, 1, 1, 4, 2, memory, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(ReleaseDC(&surface, dc), DD_OK);
  // The context goes first, since GDI does not allow a bitmap to be deleted while a context still
  // has it selected.
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(picture));

  // 0x12, 0x34, 0x56 -> red 2, green 13, blue 10 -> 0x11AA.
  const uint16_t w = 0xFFFF, c = 0x11AA, g = kGuard;
  const std::vector<uint16_t> expected = {g, g, g, g, g, g,  //
                                          g, w, w, c, c, g,  //
                                          g, w, w, c, c, g,  //
                                          g, g, g, g, g, g};
  EXPECT_EQ(surface.pixels, expected);
}

// A copy that overhangs the surface is clipped to it, whether it keeps the
// picture's size or enlarges it, and nothing outside the surface is written.
TEST(SurfaceContext, StretchIsClippedToTheSurface) {
  Bitmap picture;
  picture.width = 3;
  picture.height = 1;
  picture.pixels = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  constexpr uint16_t r = 0xF800, g = 0x07E0, b = 0x001F, o = 0;  // o: left as it was
  struct Case {
    int x, width;
    std::vector<uint16_t> row;  // the surface's one row afterwards
  };
  // Clipping must not move the sampling, which counts from the unclipped left edge. In the case
  // {-2, 6}, surface column 0 is the copy's column 2, and (2 * 2 + 1) * 3 / 12 = 1 picks green;
  // red falls wholly outside.
  const Case cases[] = {
      {-1, 3, {g, b, o, o}},  // same size, over the left edge
      {2, 3, {o, o, r, g}},   // same size, over the right edge
      {-2, 6, {g, g, b, b}},  // doubled, over the left edge
      {1, 6, {o, r, r, g}},   // doubled, over the right edge
      {-1, 6, {r, g, g, b}},  // doubled, over both edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", width " << c.width);
    DeviceContext* memory = CreateCompatibleDC(nullptr);
    // This picture is a local variable, so it is never passed to DeleteObject; only the context is
    // deleted.
    SelectObject(memory, &picture);
    Surface surface;
    surface.width = 4;
    surface.height = 1;
    surface.pixels.assign(4, o);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(GetDC(&surface, &dc), DD_OK);
    EXPECT_TRUE(StretchBlt(dc, c.x, 0, c.width, 1, memory, 0, 0, 3, 1, SRCCOPY));
    ReleaseDC(&surface, dc);
    DeleteDC(memory);
    EXPECT_EQ(surface.pixels, c.row);
  }
}

TEST(SurfaceContext, PixelsRoundTripThroughTheSurfaceFormat) {
  Surface surface;
  surface.width = 2;
  surface.height = 2;
  surface.pixels.assign(4, 0);
  DeviceContext* dc = nullptr;
  ASSERT_EQ(GetDC(&surface, &dc), DD_OK);
  struct Case {
    COLORREF written;
    uint16_t pixel;
    COLORREF readBack;  // the top bits repeated into the low ones
  };
  // For 0x12, 0x34, 0x56 the stored channels are 2, 13 and 10. Read back, red is 2 << 3 | 2 >> 2 =
  // 0x10, green 13 << 2 | 13 >> 4 = 0x34 and blue 10 << 3 | 10 >> 2 = 0x52.
  const Case cases[] = {
      {0x000000, 0x0000, 0x000000},
      {0xFFFFFF, 0xFFFF, 0xFFFFFF},
      {Rgb(0x12, 0x34, 0x56), 0x11AA, Rgb(0x10, 0x34, 0x52)},
      {Rgb(255, 0, 0), 0xF800, Rgb(255, 0, 0)},
      {Rgb(0, 0, 255) | 0xFF000000u, 0x001F, Rgb(0, 0, 255)},  // the top byte is not a colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // SetPixel returns the colour the surface could keep, not the one asked for.
    EXPECT_EQ(SetPixel(dc, 1, 0, c.written), c.readBack);
    EXPECT_EQ(surface.pixels[1], c.pixel);
    EXPECT_EQ(GetPixel(dc, 1, 0), c.readBack);
  }
  // Column 2 is the first one outside a width of 2; the next two calls go above the top and below
  // the bottom.
  EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc, 0, 2, 0), CLR_INVALID);
  // The refused write changed nothing: only the last case's blue remains. The outer parentheses
  // keep the macro from splitting the list at its commas.
  EXPECT_EQ(surface.pixels, (std::vector<uint16_t>{0, 0x001F, 0, 0}));
  EXPECT_EQ(ReleaseDC(&surface, dc), DD_OK);
}

// Restoring a pixel read through a context must give back the very same
// 16-bit value, or a picture's corner would change each time its key is found.
TEST(SurfaceContext, EveryPixelValueSurvivesReadAndWrite) {
  // The counter is wider than the pixel, because a 16-bit one would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (uint32_t pixel = 0; pixel <= 0xFFFF; ++pixel)
    ASSERT_EQ(PackRgb565(UnpackRgb565(static_cast<uint16_t>(pixel))), pixel);
}

TEST(SurfaceContext, LostSurfaceGivesNoContext) {
  Surface surface;
  surface.width = 1;
  surface.height = 1;
  surface.pixels.assign(1, 0);
  surface.lost = true;
  // The pointer starts out valid, so the null check below proves that GetDC cleared it. The second
  // pointer keeps the context reachable for deletion.
  DeviceContext* dc = CreateCompatibleDC(nullptr);
  DeviceContext* stale = dc;
  EXPECT_EQ(GetDC(&surface, &dc), DDERR_SURFACELOST);
  EXPECT_EQ(dc, nullptr);
  DeleteDC(stale);
}

}  // namespace
