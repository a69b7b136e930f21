/*
 * Builds a PNG in memory: the rows are gathered into one raw string, wrapped in a zlib stream and
 * written as a single IDAT chunk between IHDR and IEND. Put32 supplies the big-endian numbers both
 * layers need, and Chunk adds each length and checksum.
 */
#include "tools/png/png.h"

#include <algorithm>

namespace {

// Returns the CRC before its final inversion, which Chunk applies.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers type and data but not the length, so these two are joined first.
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

// Stored (uncompressed) deflate blocks keep this writer a page long; the
// pictures are small or only for looking at.
std::string EncodePng(const uint8_t* pixels, int width, int height, int channels) {
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::string raw;
  raw.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.append(reinterpret_cast<const char*>(pixels) + y * rowBytes, rowBytes);
  }
  std::string zlib = "\x78\x01";
  // Adler-32 runs over the unwrapped rows, not the block headers added below.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465, only the
  // second marked last.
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
  const char colourType = channels == 4 ? 6 : 2;  // truecolour with alpha, or without
  // Explicit lengths keep the zero bytes, which would otherwise end the literal.
  header += std::string("\x08", 1) + colourType + std::string("\x00\x00\x00", 3);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", "");
  return png;
}
