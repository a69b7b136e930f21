// Bitmap text and numbers from the letter and digit sheets.
#pragma once
#include <cstdint>

void DrawString(const char* text, int32_t x, int32_t y, int32_t row, int32_t scale);
void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t row, int32_t width);
