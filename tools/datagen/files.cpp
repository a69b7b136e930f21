// Reading the text sources and writing the BMP and WAV files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "datagen.h"

// Turns the text sources into blocks and numbers, and turns pictures and samples into BMP and WAV
// bytes, with the pixel, colour and random-number helpers used in between. Read, write and parse
// problems it detects go to Fail, which exits with status 1, so callers get no error codes to
// check. Each writer builds its whole file in a string through PutLittle, independent of the
// host's byte order, and then hands it to WriteWholeFile. No state is kept between calls; a random
// sequence lives in the Dice its caller passes.
void Fail(const std::string& message) {
  std::fprintf(stderr, "zorpa_datagen: %s\n", message.c_str());
  std::exit(1);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path);
}

void MakeFolder(const std::string& path) {
  // An existing folder is accepted, so the generator can run again over its own output. Only the
  // last part of the path is made; its parent must exist.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot make folder " + path);
}

std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::vector<Block> ReadBlocks(const std::string& path) {
  std::istringstream in(ReadWholeFile(path));
  std::vector<Block> blocks;
  std::string line;
  bool inBlock = false;
  int number = 0;
  while (std::getline(in, line)) {
    // Comments and blank lines count too, so the number in `where` matches what an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the blank-line check and without touching inBlock: a comment between two lines
    // of a block does not split it. Only a ';' in the first column counts; an indented one is kept
    // as data.
    if (!line.empty() && line[0] == ';') continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      inBlock = false;
      continue;
    }
    if (!inBlock) {
      std::vector<std::string> words = SplitWords(line);
      Block block;
      block.kind = words[0];
      block.words.assign(words.begin() + 1, words.end());
      block.where = path + ":" + std::to_string(number);
      // Stored as soon as the header is read; the lines that follow are added through
      // blocks.back().
      blocks.push_back(block);
      inBlock = true;
    } else {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

int ParseInt(const std::string& text, const std::string& where) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "12x" leaves end on the 'x' and fails.
  // Empty text needs its own test, because there end already points at the terminator.
  if (text.empty() || *end != '\0') Fail(where + ": not a whole number: " + text);
  return static_cast<int>(value);
}

double ParseDouble(const std::string& text, const std::string& where) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') Fail(where + ": not a number: " + text);
  return value;
}

uint32_t ParseColour(const std::string& text, const std::string& where) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // The length test refuses short forms such as "FFF"; "FF8000" gives 0xFF8000.
  if (text.size() != 6 || *end != '\0') Fail(where + ": not an RRGGBB colour: " + text);
  return static_cast<uint32_t>(value);
}

Picture NewPicture(int width, int height, uint32_t fill) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, fill);
  return picture;
}

void PutPixel(Picture& picture, int x, int y, uint32_t colour) {
  // Points outside the picture are dropped, so a shape may be drawn across an edge.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  picture.pixels[static_cast<size_t>(y) * picture.width + x] = colour;
}

uint32_t GetPixelAt(const Picture& picture, int x, int y) {
  // Outside reads as 0, which a caller cannot tell from a black pixel.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
  return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

// Lowest byte first: value 0x1234 with count 2 appends 34 12.
static void PutLittle(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteBmp(const std::string& path, const Picture& picture) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16, width 8
  // needs 24 and stays at 24.
  const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(picture.height);
  std::string bytes;
  bytes += "BM";
  PutLittle(bytes, 14 + 40 + imageBytes, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 14 + 40, 4);
  PutLittle(bytes, 40, 4);
  PutLittle(bytes, static_cast<uint32_t>(picture.width), 4);
  PutLittle(bytes, static_cast<uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 24, 2);
  PutLittle(bytes, 0, 4);  // no compression
  PutLittle(bytes, imageBytes, 4);
  PutLittle(bytes, 2835, 4);  // 72 dots per inch
  PutLittle(bytes, 2835, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 0, 4);
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      uint32_t c = GetPixelAt(picture, x, y);
      // The format stores blue, green, red, the reverse of 0xRRGGBB.
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
      bytes.push_back(static_cast<char>((c >> 16) & 0xFF));
    }
    for (uint32_t pad = static_cast<uint32_t>(picture.width) * 3; pad < rowBytes; ++pad) bytes.push_back(0);
  }
  WriteWholeFile(path, bytes);
}

void WriteBmpWithAlpha(const std::string& path, const Picture& picture) {
  constexpr uint32_t kHeaderBytes = 108;  // BITMAPV4HEADER
  constexpr uint32_t kBitFields = 3;
  // Four bytes a pixel keep each row a multiple of four, so no padding is needed.
  const uint32_t imageBytes = static_cast<uint32_t>(picture.width) * picture.height * 4;
  std::string bytes;
  bytes += "BM";
  PutLittle(bytes, 14 + kHeaderBytes + imageBytes, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 14 + kHeaderBytes, 4);
  PutLittle(bytes, kHeaderBytes, 4);
  PutLittle(bytes, static_cast<uint32_t>(picture.width), 4);
  PutLittle(bytes, static_cast<uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 32, 2);
  PutLittle(bytes, kBitFields, 4);
  PutLittle(bytes, imageBytes, 4);
  PutLittle(bytes, 2835, 4);
  PutLittle(bytes, 2835, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 0, 4);
  // Red, green, blue, alpha, the order the header wants; they describe 0xAARRGGBB as PutLittle
  // writes it.
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutLittle(bytes, mask, 4);
  bytes += "BGRs";              // sRGB, stored little-endian as the format asks
  bytes.append(36 + 12, '\0');  // end points and gamma, unused with sRGB
  for (int y = picture.height - 1; y >= 0; --y)
    for (int x = 0; x < picture.width; ++x) PutLittle(bytes, GetPixelAt(picture, x, y), 4);
  WriteWholeFile(path, bytes);
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * 2;
  std::string bytes;
  bytes += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: two samples give 40 here and a file of 48.
  PutLittle(bytes, 4 + 8 + 16 + 8 + dataBytes, 4);
  bytes += "WAVE";
  bytes += "fmt ";
  PutLittle(bytes, 16, 4);
  PutLittle(bytes, 1, 2);  // PCM
  PutLittle(bytes, 1, 2);  // mono
  PutLittle(bytes, static_cast<uint32_t>(sampleRate), 4);
  PutLittle(bytes, static_cast<uint32_t>(sampleRate) * 2, 4);
  PutLittle(bytes, 2, 2);
  PutLittle(bytes, 16, 2);
  bytes += "data";
  PutLittle(bytes, dataBytes, 4);
  for (int16_t s : samples) PutLittle(bytes, static_cast<uint16_t>(s), 2);
  WriteWholeFile(path, bytes);  // 16-bit samples keep the data chunk even-sized
}

static int ClampByte(double v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  // Rounds to nearest, so 127.5 becomes 128.
  return static_cast<int>(v + 0.5);
}

uint32_t Rgb(int r, int g, int b) {
  // Clamping keeps an oversized channel from spilling into its neighbour: 300 is stored as 255.
  return (static_cast<uint32_t>(ClampByte(r)) << 16) | (static_cast<uint32_t>(ClampByte(g)) << 8) |
         static_cast<uint32_t>(ClampByte(b));
}

uint32_t Scale(uint32_t c, double f) {
  // A factor above 1 saturates at 255 per channel. The top byte is dropped, so alpha does not
  // survive.
  return Rgb(ClampByte(((c >> 16) & 0xFF) * f), ClampByte(((c >> 8) & 0xFF) * f), ClampByte((c & 0xFF) * f));
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto channel = [&](int shift) {
    double x = (a >> shift) & 0xFF;
    double y = (b >> shift) & 0xFF;
    return ClampByte(x + (y - x) * t);
  };
  return Rgb(channel(16), channel(8), channel(0));
}

uint32_t KeepVisible(uint32_t c) {
  int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  // The shifts keep what a 5-6-5 format keeps. 0x070307 comes out as zero in all three channels
  // and is raised to 0x080808, while 0x000400 still has a green bit and passes unchanged.
  if ((r >> 3) == 0 && (g >> 2) == 0 && (b >> 3) == 0) return Rgb(8, 8, 8);
  return c;
}

uint32_t Roll(Dice& dice) {
  // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 0 the new
  // state is 12345 and the roll 6172.
  dice.state = dice.state * 1103515245u + 12345u;
  return (dice.state >> 1) & 0x7FFFFFFFu;
}

int RollRange(Dice& dice, int low, int high) {
  // The low bits of such a generator repeat quickly, so they are shifted out before the remainder.
  // A roll of 6172 becomes 24, and for 1 to 6 that gives 1. Needs high >= low, or the divisor can
  // reach zero.
  return low + static_cast<int>((Roll(dice) >> 8) % static_cast<uint32_t>(high - low + 1));
}

// 24 bits over 2^24: 0.0 can occur, 1.0 is never reached.
double RollUnit(Dice& dice) { return (Roll(dice) >> 7) / static_cast<double>(1u << 24); }
