// The display device and the pictures: start-up, colour keys, missing and
// damaged files, and the display coming back after a loss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/gdi.h"
#include "render/display.h"
#include "render_surfaces.h"
#include "tests/scratch_folder.h"

namespace {

// Red sits in the low byte, so Rgb(0, 0, 255) gives 0xFF0000.
constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | g << 8 | b << 16); }

// A 24-bit bottom-up BMP of one colour with a different top-left pixel.
void WriteBmp(const std::string& path, int width, int height, COLORREF fill, COLORREF topLeft) {
  // BMP rows are padded to a multiple of four bytes: a width of 4 needs 12 bytes, while a width of
  // 5 rounds 15 up to 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Header fields not set
  // below stay 0, which for compression means plain pixels.
  std::vector<uint8_t> file(54 + dataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, dataSize);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = (x == 0 && y == 0) ? topLeft : fill;
      // Bottom-up: row 0 goes last in the file. In the 4 x 2 letters picture the top-left pixel
      // lands at 54 + 1 * 12 = 66.
      uint8_t* p = &file[54 + static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
      // The file stores blue, green, red, the reverse of the byte order in a COLORREF.
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  // A failed ASSERT here leaves only this helper; the calling test carries on without the picture.
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
}

struct ImageRow {
  Surface* GameState::*field;
  int width, height;
  bool keyed;
};
// The restore test pairs this table with its saved pointers by index, so both must be walked in
// the same order.
const ImageRow kTable[] = {
    {&GameState::blankImage, 32, 32, false},      {&GameState::logoImage, 640, 480, true},
    {&GameState::lettersImage, 752, 80, true},    {&GameState::numbersImage, 40, 80, true},
    {&GameState::bricksImage, 64, 160, false},    {&GameState::ballImage, 8, 8, true},
    {&GameState::ball2Image, 8, 8, true},         {&GameState::paddleImage, 64, 16, false},
    {&GameState::cursorImage, 18, 32, true},      {&GameState::powerUpImage, 64, 16, true},
    {&GameState::backdropImage1, 640, 480, true}, {&GameState::backdropImage2, 640, 480, true},
    {&GameState::backdropImage3, 640, 480, true},
};

class RenderDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    game = GameState{};
    // Enter makes the relative gfx/ paths used by the tests resolve inside the scratch folder.
    scratch.WithFolder("gfx").Enter();
    game.mainWindow = CreateWindowExA("zorpa 1.0", "zorpa 1.0", 640, 480);
  }
  void TearDown() override {
    // Surfaces are released before the device, and all of it before the record holding their
    // pointers is overwritten.
    for (const ImageRow& row : kTable) Release(game.*row.field);
    Release(game.frontSurface);
    Release(game.backBuffer);
    Release(game.directDraw);
    game = GameState{};
    HeadlessReset();
  }

  ScratchFolder scratch{"render"};
};

TEST_F(RenderDisplay, StartUpMakesTheVisibleSurfaceAndItsBackBuffer) {
  ASSERT_EQ(InitDirectDraw(), 1);
  ASSERT_NE(game.frontSurface, nullptr);
  ASSERT_NE(game.backBuffer, nullptr);
  EXPECT_NE(game.frontSurface, game.backBuffer);
  EXPECT_EQ(game.backBuffer->width, 640);
  EXPECT_EQ(game.backBuffer->height, 480);

  // The frame reaches the screen by one copy of the back buffer.
  game.backBuffer->pixels[0] = 0x1234;
  // Marking the first and the last pixel lets a copy that stops short show up in the comparisons.
  game.backBuffer->pixels[640 * 480 - 1] = 0x4321;
  const uint64_t shown = HeadlessFramesPresented();
  PresentFrame();
  EXPECT_EQ(HeadlessFramesPresented(), shown + 1);
  EXPECT_EQ(HeadlessLastFrame(), game.backBuffer->pixels);
  EXPECT_EQ(game.frontSurface->pixels, game.backBuffer->pixels);
}

TEST_F(RenderDisplay, StartUpFailsWithoutADisplay) {
  // This has to come before InitDirectDraw, the call that is expected to report the failure.
  HeadlessFailDisplay(true);
  EXPECT_EQ(InitDirectDraw(), 0);
  EXPECT_EQ(game.frontSurface, nullptr);
}

TEST_F(RenderDisplay, ColourMatchReadsBackThePixelValueAndPutsThePixelBack) {
  // These surfaces come from a device of their own, so the test needs no InitDirectDraw.
  TestSurfaces surfaces;
  struct Case {
    COLORREF colour;
    uint32_t value;
  };
  // The expected values are RGB565: full red is 31 << 11 = 0xF800, full green 63 << 5 = 0x07E0 and
  // full blue 31.
  for (Case c : {Case{Rgb(0, 0, 0), 0}, Case{Rgb(255, 0, 0), 0xF800}, Case{Rgb(0, 255, 0), 0x07E0},
                 Case{Rgb(0, 0, 255), 0x001F}, Case{Rgb(255, 255, 255), 0xFFFF}}) {
    SCOPED_TRACE(c.colour);
    Surface* surface = surfaces.MakeFilled(3, 2, 0x1234);
    EXPECT_EQ(MatchSurfaceColor(surface, c.colour), c.value);
    EXPECT_EQ(surface->pixels, std::vector<uint16_t>(6, 0x1234));
  }
  // No colour: nothing is written, the value is what the picture holds at 0, 0.
  Surface* surface = surfaces.MakeFilled(3, 2, 0x1234);
  EXPECT_EQ(MatchSurfaceColor(surface, CLR_INVALID), 0x1234u);
  // A surface one pixel wide is read within its own memory.
  Surface* narrow = surfaces.MakeFilled(1, 1, 0x5555);
  EXPECT_EQ(MatchSurfaceColor(narrow, Rgb(255, 0, 0)), 0xF800u);
  EXPECT_EQ(narrow->pixels[0], 0x5555);
}

TEST_F(RenderDisplay, ColourKeyOfALostSurfaceMatchesNothing) {
  TestSurfaces surfaces;
  Surface* surface = surfaces.MakeFilled(2, 2, 0);
  MarkAllSurfacesLost();
  // The result is wider than any 16-bit pixel, so it cannot be mistaken for a real colour such as
  // black, 0.
  EXPECT_EQ(MatchSurfaceColor(surface, 0), 0xFFFFFFFFu);
  SetSurfaceColorKey(surface, 0);
  Restore(surface);
  // The 9s tell copying from skipping: had black become the key, the blit would have left them in
  // place.
  Surface* dst = surfaces.MakeFilled(2, 2, 9);
  Blt(dst, nullptr, surface, nullptr, DDBLT_KEYSRC);
  EXPECT_EQ(dst->pixels, std::vector<uint16_t>(4, 0));  // black is copied: it is not the key
}

TEST_F(RenderDisplay, PicturesLoadAtTheirTableSizesMissingPictureLoadsBlack) {
  WriteBmp("gfx/ball.bmp", 8, 8, Rgb(255, 255, 255), Rgb(0, 0, 255));
  // Each source column spans 752 / 4 = 188 pixels, so the red corner covers pixel 0 and pixel 751
  // of the top row is green.
  WriteBmp("gfx/letters.bmp", 4, 2, Rgb(0, 255, 0), Rgb(255, 0, 0));  // stretched to 752 x 80
  WriteBmp("gfx/blank.bmp", 32, 32, Rgb(255, 255, 255), Rgb(255, 0, 0));
  {
    // The signature is right but the file is only 16 bytes long, too short for the headers, so it
    // stands for a damaged picture.
    FILE* junk = std::fopen("gfx/paddle.bmp", "wb");
    std::fputs("BM not a picture", junk);
    std::fclose(junk);
  }
  ASSERT_EQ(InitDirectDraw(), 1);
  LoadImages();

  for (const ImageRow& row : kTable) {
    const Surface* surface = game.*row.field;
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, row.width);
    EXPECT_EQ(surface->height, row.height);
    EXPECT_EQ(surface->hasColorKey, row.keyed);
    // The key's value is checked only where a key is expected; unkeyed pictures need only
    // hasColorKey to be false.
    if (row.keyed) {
      EXPECT_EQ(surface->colorKey, 0);
    }
  }
  EXPECT_EQ(game.ballImage->pixels[0], 0x001F);  // the file's colour again after the key match
  EXPECT_EQ(game.ballImage->pixels[1], 0xFFFF);
  EXPECT_EQ(game.lettersImage->pixels[0], 0xF800);
  EXPECT_EQ(game.lettersImage->pixels[751], 0x07E0);
  EXPECT_EQ(game.blankImage->pixels[0], 0xF800);
  // Missing or damaged: a black surface of the table's size.
  EXPECT_EQ(game.paddleImage->pixels, std::vector<uint16_t>(64 * 16, 0));
  EXPECT_EQ(game.logoImage->pixels, std::vector<uint16_t>(640 * 480, 0));
}

TEST_F(RenderDisplay, RestoreAfterLossGivesEveryPictureANewSurface) {
  WriteBmp("gfx/ball.bmp", 8, 8, Rgb(255, 255, 255), Rgb(0, 0, 255));
  ASSERT_EQ(InitDirectDraw(), 1);
  LoadImages();
  // The old addresses are kept for comparison only; after RestoreSurfaces they must not be
  // dereferenced.
  std::vector<Surface*> before;
  for (const ImageRow& row : kTable) before.push_back(game.*row.field);

  HeadlessLoseDisplay();
  EXPECT_EQ(IsLost(game.frontSurface), DDERR_SURFACELOST);
  // Cleared by hand so that the 1 expected below can only come from RestoreSurfaces.
  game.displayActive = 0;
  RestoreSurfaces();

  EXPECT_EQ(game.displayActive, 1);
  EXPECT_EQ(IsLost(game.frontSurface), DD_OK);
  EXPECT_EQ(IsLost(game.backBuffer), DD_OK);
  for (size_t i = 0; i < before.size(); ++i) {
    // IsLost takes a non-const pointer, hence the cast below.
    const Surface* now = game.*kTable[i].field;
    EXPECT_NE(now, before[i]) << i;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(IsLost(const_cast<Surface*>(now)), DD_OK) << i;
  }
  // The new surface must hold the picture again, not just exist: the blue corner comes from
  // ball.bmp.
  EXPECT_EQ(game.ballImage->pixels[0], 0x001F);
  EXPECT_TRUE(game.ballImage->hasColorKey);

  const uint64_t shown = HeadlessFramesPresented();
  // A fresh mark proves that the restored back buffer, not an earlier frame, is what reaches the
  // screen.
  game.backBuffer->pixels[5] = 0x0F0F;
  PresentFrame();
  EXPECT_EQ(HeadlessFramesPresented(), shown + 1);
  EXPECT_EQ(HeadlessLastFrame()[5], 0x0F0F);
}

}  // namespace
