// Text and numbers: which sheet cell lands where, checked over the whole back
// buffer so a stray or missing cell shows up too.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "render/text.h"
#include "render_surfaces.h"

namespace {

// One expected copy: dst in the back buffer, src in the sheet. Right and bottom are exclusive.
struct Cell {
  Rect dst;
  Rect src;
};

class RenderText : public ::testing::Test {
 protected:
  void SetUp() override {
    game = GameState{};
    game.backBuffer = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    // 94 columns of 8 pixels cover codes 33 to 126, in 10 colour rows. The highest pixel number is
    // 752 * 80 = 60160, which fits 16 bits, so no pixel wraps to 0, the key.
    game.lettersImage = surfaces.MakeNumbered(752, 80);
    game.numbersImage = surfaces.MakeNumbered(40, 80);
    KeyBlack(game.lettersImage);
    KeyBlack(game.numbersImage);
  }
  // The surfaces belong to the fixture member, which releases them after this runs; game only
  // drops its pointers.
  void TearDown() override { game = GameState{}; }

  // The back buffer after copying exactly these same-size cells onto black.
  static std::vector<uint16_t> Expected(const Surface* sheet, const std::vector<Cell>& cells) {
    std::vector<uint16_t> frame(kScreenWidth * kScreenHeight, 0);
    for (const Cell& cell : cells) {
      for (int y = 0; y < cell.dst.bottom - cell.dst.top; ++y) {
        for (int x = 0; x < cell.dst.right - cell.dst.left; ++x) {
          // Nothing is clipped or keyed here, so cases must list only cells wholly on the screen,
          // and the sheet must hold no 0 where they read.
          frame[(cell.dst.top + y) * kScreenWidth + cell.dst.left + x] = PixelAt(sheet, cell.src.left + x,
                                                                                 cell.src.top + y);
        }
      }
    }
    return frame;
  }

  TestSurfaces surfaces;
};

// The letter cell of a character in a colour row.
Rect Glyph(char c, int row) {
  // 'A' is 65, so it starts at (65 - 33) * 8 = 256. Only codes 33 to 126 give a cell on the sheet.
  const int left = (c - 33) * 8;
  return {left, (row - 1) * 8, left + 8, row * 8};
}

Rect Digit(int d, int row) { return {d * 4, (row - 1) * 8, d * 4 + 4, row * 8}; }

TEST_F(RenderText, StringCellsLandOnePerPosition) {
  struct Case {
    const char* name;
    const char* text;
    int x, y, row;
    std::vector<Cell> cells;
  };
  // In the case with codes of 128 and more, \xC1 draws nothing yet keeps its position, so A lands
  // at x 8; \x7F would start at column 752, just past the sheet. The literal is split because a
  // hex escape would otherwise swallow the A. From x 617 the third cell would end at 641, so it
  // and the fourth are dropped.
  const Case cases[] = {
      {"AB", "AB", 10, 20, 1, {{{10, 20, 18, 28}, {256, 0, 264, 8}}, {{18, 20, 26, 28}, {264, 0, 272, 8}}}},
      {"a space keeps its place",
       "A B",
       10,
       20,
       3,
       {{{10, 20, 18, 28}, Glyph('A', 3)}, {{26, 20, 34, 28}, Glyph('B', 3)}}},
      {"the last row", "~", 0, 0, 10, {{{0, 0, 8, 8}, Glyph('~', 10)}}},
      {"empty text", "", 10, 20, 1, {}},
      {"row 0", "AB", 10, 20, 0, {}},
      {"row 11", "AB", 10, 20, 11, {}},
      {"codes of 128 and more read as negative",
       "\xC1"
       "A\x7F",
       0,
       0,
       1,
       {{{8, 0, 16, 8}, Glyph('A', 1)}}},
      {"a cell past x 640 is dropped whole",
       "ABC",
       616,
       0,
       1,
       {{{616, 0, 624, 8}, Glyph('A', 1)}, {{624, 0, 632, 8}, Glyph('B', 1)}, {{632, 0, 640, 8}, Glyph('C', 1)}}},
      {"one more and it goes",
       "ABCD",
       617,
       0,
       1,
       {{{617, 0, 625, 8}, Glyph('A', 1)}, {{625, 0, 633, 8}, Glyph('B', 1)}}},
      {"a line past y 480 draws nothing", "AB", 0, 473, 1, {}},
      {"left of the screen", "AB", -4, 0, 1, {{{4, 0, 12, 8}, Glyph('B', 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.backBuffer->pixels.assign(game.backBuffer->pixels.size(), 0);
    // Scale 4 draws the 8 x 8 cells at their own size, which Expected relies on.
    DrawString(c.text, c.x, c.y, c.row, 4);
    EXPECT_EQ(game.backBuffer->pixels, Expected(game.lettersImage, c.cells));
  }
}

TEST_F(RenderText, StringScaleStretchesEachCell) {
  DrawString("A", 0, 0, 1, 8);
  const Rect a = Glyph('A', 1);
  for (int y = 0; y < 16; ++y) {
    // Scale 8 doubles both sides, so each sheet pixel covers a 2 x 2 block: screen x 5 shows sheet
    // column 2 of the letter.
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(PixelAt(game.backBuffer, x, y), PixelAt(game.lettersImage, a.left + x / 2, y / 2));
  }
  EXPECT_EQ(PixelAt(game.backBuffer, 16, 0), 0);
}

TEST_F(RenderText, StringKeyColourLetsTheBackgroundThrough) {
  const Rect a = Glyph('A', 1);
  // Written before any blit has read this sheet. After a keyed blit, a direct write must be
  // followed by MarkSurfaceWritten.
  game.lettersImage->pixels[a.left + 3] = 0;
  game.backBuffer->pixels.assign(game.backBuffer->pixels.size(), 77);
  DrawString("A", 0, 0, 1, 4);
  EXPECT_EQ(PixelAt(game.backBuffer, 3, 0), 77);
  EXPECT_EQ(PixelAt(game.backBuffer, 4, 0), PixelAt(game.lettersImage, a.left + 4, 0));
}

TEST_F(RenderText, StatusNumberLimitsAndDigitsByPosition) {
  struct Case {
    int32_t value;
    int x;
    int row;
    const char* digits;  // one character per position; a space is an empty position
  };
  // The first of seven places takes everything above the lower six digits: 12345678 leaves 12
  // there, which is no digit, so that place stays empty and 345678 follows. From x 630 the third
  // digit would end at 642 and is dropped.
  const Case cases[] = {
      {0, 10, 1, "0"},
      {9, 10, 2, "9"},
      {10, 10, 1, "10"},
      {999999, 10, 1, "999999"},
      {1000000, 10, 10, "1000000"},
      {-1, 10, 1, ""},
      {-25, 10, 1, ""},
      {INT_MIN, 10, 1, ""},
      {12345678, 10, 1, " 345678"},  // leading quotient 12 has no cell
      {INT_MAX, 10, 1, " 483647"},
      {4567, 630, 1, "45"},  // the digits that would pass x 640 are lost
      {5, 10, 0, ""},
      {5, 10, 11, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    game.backBuffer->pixels.assign(game.backBuffer->pixels.size(), 0);
    DrawNumber(c.value, c.x, 30, c.row, 4);
    std::vector<Cell> cells;
    for (int p = 0; c.digits[p] != '\0'; ++p) {
      // An empty position still advances p, so the digits after it keep their places.
      if (c.digits[p] == ' ') continue;
      cells.push_back({{c.x + p * 4, 30, c.x + p * 4 + 4, 38}, Digit(c.digits[p] - '0', c.row)});
    }
    EXPECT_EQ(game.backBuffer->pixels, Expected(game.numbersImage, cells));
  }
}

TEST_F(RenderText, NumberWidthScalesDigitsButNotTheSheetColumn) {
  DrawNumber(12, 0, 0, 1, 8);  // cells 8 x 16 from 4 x 8 sheet cells
  EXPECT_EQ(PixelAt(game.backBuffer, 0, 0), PixelAt(game.numbersImage, 4, 0));
  // The second cell spans x 8 to 15 and holds digit 2, whose sheet column starts at 8. Its last
  // pixel is 7 / 2 = 3 further on, giving 11, and row 15 / 2 = 7.
  EXPECT_EQ(PixelAt(game.backBuffer, 15, 15), PixelAt(game.numbersImage, 11, 7));
  EXPECT_EQ(PixelAt(game.backBuffer, 16, 0), 0);
}

}  // namespace
