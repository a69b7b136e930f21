// Writes a 640 x 480 RGB565 frame as a PNG a person can look at.
#pragma once
#include <cstdint>

bool WritePng(const char* path, const uint16_t* pixels, int width, int height);
