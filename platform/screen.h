// The game's fixed geometry: one 640 x 480 frame of 16-bit pixels. The display
// mode the game asks for, every surface it composes on and every pointer
// position it reads are in these units, on every host; a host shows the frame
// scaled to its window.
#pragma once
#include <cstdint>

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kScreenBitsPerPixel = 16;  // RGB565
