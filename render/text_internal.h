// Text drawing for callers whose text may fill its buffer without a
// terminating NUL (the capsule labels): they pass the length themselves.
#pragma once
#include <cstdint>

void DrawStringOfLength(const char* text, int32_t length, int32_t x, int32_t y, int32_t colourRow, int32_t halfCell);
