// The data generator: turns the text sources in data/ into the pictures,
// sounds, level maps, help text and starting score table the game reads.
// Everything here is deterministic: the same sources give the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture being made, 0xRRGGBB pixels row after row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// One block of a source file: a header line ("glyph A", "picture ball 8 8",
// "level 3") and the lines under it up to the next blank line. Lines that
// start with ';' are comments and never part of a block.
struct Block {
  std::string kind;                // first word of the header
  std::vector<std::string> words;  // the header's other words
  std::vector<std::string> lines;  // the lines under the header, as written
  std::string where;               // file and line, for error messages
};

// Any problem in the sources ends the run with a message naming the place.
[[noreturn]] void Fail(const std::string& message);

std::vector<Block> ReadBlocks(const std::string& path);
std::vector<std::string> SplitWords(const std::string& line);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
void MakeFolder(const std::string& path);
int ParseInt(const std::string& text, const std::string& where);
double ParseDouble(const std::string& text, const std::string& where);
uint32_t ParseColour(const std::string& text, const std::string& where);

Picture NewPicture(int width, int height, uint32_t fill = 0);
void PutPixel(Picture& picture, int x, int y, uint32_t colour);
uint32_t GetPixelAt(const Picture& picture, int x, int y);
// Plain uncompressed 24-bit BMP, rows bottom-up.
void WriteBmp(const std::string& path, const Picture& picture);
// 32-bit BMP with straight alpha (pixels 0xAARRGGBB), the form SDL_LoadBMP
// and other readers take with transparency: a version 4 header with masks.
void WriteBmpWithAlpha(const std::string& path, const Picture& picture);
// 16-bit mono PCM with a 16-byte format chunk.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);

// Colour arithmetic on 0xRRGGBB.
uint32_t Rgb(int r, int g, int b);
uint32_t Scale(uint32_t colour, double factor);
uint32_t Mix(uint32_t a, uint32_t b, double t);  // t 0 gives a, 1 gives b
// On a keyed picture black is transparent, and so is any colour that the
// display's 16-bit format rounds to black: ink must stay clear of both.
uint32_t KeepVisible(uint32_t colour);

// The generator's own random numbers, so the output never depends on the C
// library's generator.
struct Dice {
  uint32_t state;
};
uint32_t Roll(Dice& dice);                     // 0 .. 2^31 - 1
int RollRange(Dice& dice, int low, int high);  // low .. high inclusive
double RollUnit(Dice& dice);                   // 0.0 .. 1.0

void MakePictures(const std::string& dataDir, const std::string& outDir);
void MakeSounds(const std::string& dataDir, const std::string& outDir);
void MakeMaps(const std::string& dataDir, const std::string& outDir);
void MakeScores(const std::string& dataDir, const std::string& outPath);
// The 64 x 64 window icon, OUT_DIR/icon.bmp.
void MakeWindowIcon(const std::string& dataDir, const std::string& outDir);
// The same picture for the desktop: THEME_DIR/NxN/apps/zorpa.png.
void MakeThemeIcons(const std::string& dataDir, const std::string& themeDir);
// The page's icons, OUT_DIR/icon-192.png and OUT_DIR/icon-512.png.
void MakeWebIcons(const std::string& dataDir, const std::string& outDir);
// The same picture for Windows' executable and shortcuts: an .ico file of
// 16, 32, 48 and 256 pixels.
void MakeWindowsIcon(const std::string& dataDir, const std::string& path);
