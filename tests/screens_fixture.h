// Shared set-up of the front-end screen tests: a fresh record, the display on
// the headless host, pictures whose pixels tell what was drawn where, and a
// scratch working folder with maps/ in it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/surface.h"
#include "platform/shared/text_stream.h"
#include "render/display.h"
#include "tests/scratch_folder.h"

namespace screens_test {

// Colours that no glyph cell uses: a glyph pixel is (row << 8) | character.
constexpr uint16_t kTileColour = 0xF00F;
constexpr uint16_t kPointerColour = 0xE00E;
constexpr uint16_t kBallColour = 0xD00D;
constexpr uint16_t kBall2Colour = 0xC00C;
constexpr uint16_t kKeyColour = 0;

inline Surface* MakeSurface(int width, int height, uint16_t fill, bool keyed) {
  Surface* surface = CreatePlainSurface(game.directDraw, width, height);
  EXPECT_NE(surface, nullptr);
  std::fill(surface->pixels.begin(), surface->pixels.end(), fill);
  if (keyed) {
    ColorKey key{kKeyColour, kKeyColour};
    SetColorKey(surface, DDCKEY_SRCBLT, &key);
  }
  return surface;
}

// Every letter cell is solid in a colour naming its character and colour row,
// so the back buffer can be read back as text.
inline Surface* MakeLetterSheet() {
  Surface* sheet = MakeSurface(752, 80, kKeyColour, true);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 752; ++x) {
      sheet->pixels[static_cast<size_t>(y) * 752 + x] = static_cast<uint16_t>(((y / 8 + 1) << 8) | (x / 8 + 33));
    }
  }
  return sheet;
}

inline uint16_t PixelAt(int x, int y) { return game.backBuffer->pixels[static_cast<size_t>(y) * kScreenWidth + x]; }

// The characters drawn in n cells from (x, y): '.' where no glyph is.
inline std::string TextAt(int x, int y, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    uint16_t p = PixelAt(x + 8 * i + 4, y + 4);
    int row = p >> 8, c = p & 0xFF;
    text += (row >= 1 && row <= 10 && c >= 33 && c <= 126) ? static_cast<char>(c) : '.';
  }
  return text;
}

// The colour rows of the same cells: '1' to '9' (and 'X' for 10), '.' where no glyph is.
inline std::string RowsAt(int x, int y, int n) {
  std::string rows;
  for (int i = 0; i < n; ++i) {
    uint16_t p = PixelAt(x + 8 * i + 4, y + 4);
    int row = p >> 8, c = p & 0xFF;
    bool glyph = row >= 1 && row <= 10 && c >= 33 && c <= 126;
    rows += glyph ? "0123456789X"[row] : '.';
  }
  return rows;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WithFolder("maps").Enter();

    HeadlessReset();
    game = GameState{};
    ASSERT_TRUE(CreateMainWindow());
    ASSERT_TRUE(InitDirectDraw());
    game.blankImage = MakeSurface(32, 32, kTileColour, false);
    game.logoImage = MakeSurface(640, 480, kKeyColour, true);
    game.lettersImage = MakeLetterSheet();
    game.numbersImage = MakeSurface(40, 80, kKeyColour, true);
    game.backdropImage1 = MakeSurface(640, 480, kKeyColour, true);
    game.backdropImage2 = MakeSurface(640, 480, kKeyColour, true);
    game.backdropImage3 = MakeSurface(640, 480, kKeyColour, true);
    game.cursorImage = MakeSurface(18, 32, kPointerColour, true);
    game.ballImage = MakeSurface(8, 8, kBallColour, true);
    game.ball2Image = MakeSurface(8, 8, kBall2Colour, true);
    // A keyed corner in each ball shows whether the key was honoured.
    game.ballImage->pixels[0] = kKeyColour;
    game.ball2Image->pixels[0] = kKeyColour;
    // Out of the way of every text and hot spot.
    HeadlessSetPointer(100, 60);
  }
  void TearDown() override {
    ReleaseDisplay();
    InjectTextWriteFailure(-1);
  }

  // Quitting releases the back buffer; the next test step needs a new one.
  static void ExpectQuit(void (*tick)()) {
    EXPECT_THROW(tick(), HeadlessExit);
    Release(game.directDraw);
    ASSERT_TRUE(InitDirectDraw());
  }

  static void ReleaseDisplay() {
    Surface** surfaces[] = {&game.frontSurface,   &game.backBuffer,     &game.blankImage,    &game.logoImage,
                            &game.lettersImage,   &game.numbersImage,   &game.bricksImage,   &game.ballImage,
                            &game.ball2Image,     &game.paddleImage,    &game.cursorImage,   &game.powerUpImage,
                            &game.backdropImage1, &game.backdropImage2, &game.backdropImage3};
    for (Surface** surface : surfaces) {
      if (*surface != nullptr) Release(*surface);
      *surface = nullptr;
    }
    if (game.directDraw != nullptr) Release(game.directDraw);
    game.directDraw = nullptr;
  }

  std::filesystem::path MapsFile(const char* name) const { return scratch_ / "maps" / name; }
  // Files a rewrite of the table made and did not take away (its .tmp. files).
  size_t TemporariesLeft() const {
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_ / "maps"))
      left += entry.path().filename().string().find(".tmp.") != std::string::npos;
    return left;
  }

  ScratchFolder scratch_{"screens"};
};

}  // namespace screens_test
