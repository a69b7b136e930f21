// Bitmap text and numbers from the letter and digit sheets.
#pragma once
#include <cstdint>

// colourRow picks one of the sheets' ten colour variants, 1 at the top. A
// character cell is 2 x halfCell pixels a side (every caller passes 4: the
// glyphs at their own 8 x 8 size); a digit cell is digitWidth pixels wide and
// twice that high.
void DrawString(const char* text, int32_t x, int32_t y, int32_t colourRow, int32_t halfCell);
void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t colourRow, int32_t digitWidth);
