// The game's fixed geometry: one 640 x 480 frame of 16-bit pixels. The window,
// the display mode, every surface the game composes on and every pointer
// position are in these units, on both backends.
#pragma once
#include <cstdint>

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kScreenBitsPerPixel = 16;  // RGB565
