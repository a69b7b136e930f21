/*
 * Builds a whole PNG in memory and writes it with one call. RGB565 rows become 8-bit RGB
 * scanlines, these are wrapped as a zlib stream, and Chunk frames header, data and end with length
 * and checksum.
 */
#include "tests/replay/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns the running value without the closing inversion, which Chunk applies.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
    // goes in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length.
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

// Stored (uncompressed) deflate blocks keep this writer a page long; the files
// are only for looking at.
bool WritePng(const char* path, const uint16_t* pixels, int width, int height) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint16_t p = pixels[y * width + x];
      uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      // The top bits are repeated below, so full scale stays full: 31 gives 248 | 7 = 255.
      raw.push_back(static_cast<char>(r << 3 | r >> 2));
      raw.push_back(static_cast<char>(g << 2 | g >> 4));
      raw.push_back(static_cast<char>(b << 3 | b >> 2));
    }
  }
  std::string zlib = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // 65535 is the most a block's 16-bit length can hold; pos == 0 gives empty input its one final
  // block.
  for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<char>(n & 0xFF));
    zlib.push_back(static_cast<char>(n >> 8));
    zlib.push_back(static_cast<char>(~n & 0xFF));
    zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
    zlib.append(raw, pos, n);
    if (last) break;
  }
  Put32(zlib, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", "");
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose runs first, so the file is closed even after a short write.
  return std::fclose(file) == 0 && ok;
}
