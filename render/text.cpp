// Text and numbers are copied cell by cell from the letter and digit sheets.
// Characters and digits without a cell produce a source rectangle off the
// sheet, and the blit draws nothing for them: no range tests are needed here.
#include "render/text.h"

#include <cstring>

#include "core/game_state.h"
#include "render/cell_rect.h"
#include "render/text_internal.h"

namespace {

constexpr int32_t kGlyphSize = 8;        // letter cells are 8 x 8 on the sheet
constexpr int32_t kFirstGlyphCode = 33;  // the sheet starts at '!'
constexpr int32_t kDigitWidth = 4;       // digit cells are 4 x 8 on the sheet
constexpr int32_t kDigitHeight = 8;
constexpr int32_t kRowHeight = 8;  // one colour variant per 8 pixel rows

// Digit positions by size of value, with the power of the leftmost one.
// StatusNumberLimits: a negative value gets one position whose negative digit
// has no cell, so nothing shows; from ten million on the leading quotient is
// above 9 and has no cell, so only the last six digits show.
struct DigitPlaces {
  int32_t atLeast;
  int32_t positions;
  int32_t leadingPower;
};
constexpr DigitPlaces kDigitPlaces[] = {
    {1000000, 7, 1000000}, {100000, 6, 100000}, {10000, 5, 10000}, {1000, 4, 1000}, {100, 3, 100}, {10, 2, 10},
};

}  // namespace

void DrawStringOfLength(const char* text, int32_t length, int32_t x, int32_t y, int32_t colourRow, int32_t halfCell) {
  if (text == nullptr) return;
  const int64_t cell = 2 * static_cast<int64_t>(halfCell);
  const int64_t top = (static_cast<int64_t>(colourRow) - 1) * kRowHeight;
  // Position `length` stands for the terminating NUL; it draws nothing but
  // is still blitted, as every other position is.
  for (int64_t i = 0; i <= length; ++i) {
    const int64_t code = i < length ? static_cast<signed char>(text[i]) : 0;
    const int64_t left = (code - kFirstGlyphCode) * kGlyphSize;
    BltCell(game.backBuffer, x + i * cell, y, x + (i + 1) * cell, y + cell, game.lettersImage, left, top,
            left + kGlyphSize, top + kGlyphSize, DDBLT_KEYSRC);
  }
}

void DrawString(const char* text, int32_t x, int32_t y, int32_t colourRow, int32_t halfCell) {
  if (text == nullptr) return;
  DrawStringOfLength(text, static_cast<int32_t>(std::strlen(text)), x, y, colourRow, halfCell);
}

void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t colourRow, int32_t digitWidth) {
  int32_t positions = 1;
  int64_t power = 1;
  for (const DigitPlaces& places : kDigitPlaces) {
    if (value >= places.atLeast) {
      positions = places.positions;
      power = places.leadingPower;
      break;
    }
  }
  const int64_t top = (static_cast<int64_t>(colourRow) - 1) * kRowHeight;
  int64_t remainder = value;
  for (int64_t p = 0; p < positions; ++p, power /= 10) {
    const int64_t digit = remainder / power;
    remainder -= digit * power;
    const int64_t left = digit * kDigitWidth;
    BltCell(game.backBuffer, x + p * digitWidth, y, x + (p + 1) * digitWidth, y + 2 * static_cast<int64_t>(digitWidth),
            game.numbersImage, left, top, left + kDigitWidth, top + kDigitHeight, DDBLT_KEYSRC);
  }
}
