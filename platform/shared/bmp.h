// Windows BMP files decoded from memory. The whole file is handed over at once;
// everything the header says is checked against the bytes actually present, so
// a damaged or hostile file gives no picture instead of a crash or an overrun
// (DamagedFilesNeverOverrun).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/shared/gdi.h"

// Limits on what a header may ask for, so a file cannot make us allocate
// gigabytes: each side at most 16384, at most 16 Mi pixels (64 MiB) in all.
constexpr int32_t kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t{16} * 1024 * 1024;

// Decodes a BMP file: the 12-byte core header and the 40-, 52-, 56-, 108- and
// 124-byte info headers; 1, 4 and 8 bits per pixel with a palette, 16 (5-5-5
// or bit fields), 24 and 32 (8-8-8 or bit fields); 4- and 8-bit run-length
// compression; rows stored bottom-up or top-down. On success picture holds the
// pixels top row first and true is returned; on any fault picture is left
// empty and false is returned. Pixels a compressed file skips (by a delta or an
// early end of line or of the picture) are black. Alpha is kept only where a
// bit-field file's header gives a mask for it (picture->alpha, 0 clear to 255
// opaque, for the window icon); otherwise picture->alpha stays empty.
bool DecodeBmp(const uint8_t* bytes, size_t size, Bitmap* picture);
