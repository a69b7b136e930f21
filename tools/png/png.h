// PNG files from 8-bit pixels: the replay driver's frames and the icons.
#pragma once
#include <cstdint>
#include <string>

// The bytes of a PNG of width x height pixels, row after row from the top,
// each pixel R G B (channels 3) or R G B A with straight alpha (channels 4).
std::string EncodePng(const uint8_t* pixels, int width, int height, int channels);
