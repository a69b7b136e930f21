// Pictures read from BMP files and the device contexts through which they are
// copied into surfaces, as the picture loader uses them. Shared by every host.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/surface.h"

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr uint32_t IMAGE_BITMAP = 0;
constexpr uint32_t LR_LOADFROMFILE = 0x10;
constexpr uint32_t LR_CREATEDIBSECTION = 0x2000;
constexpr uint32_t SRCCOPY = 0xCC0020;

// A picture in memory, COLORREF pixels row after row from the top.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  std::vector<uint8_t> alpha;  // per pixel, only for a file with an alpha mask (DecodeBmp)
};

struct BitmapInfo {  // what GetObjectA reports
  int32_t type = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t widthBytes = 0;
  uint16_t planes = 1;
  uint16_t bitsPixel = 32;
  void* bits = nullptr;
};

struct DeviceContext;

// Reads a BMP file whole and stretches it to width x height. Null when the file
// is missing, unreadable or not a picture this reader accepts.
Bitmap* LoadImageA(const char* fileName, uint32_t type, int width, int height, uint32_t flags);
int GetObjectA(Bitmap* bitmap, int size, BitmapInfo* info);
bool DeleteObject(Bitmap* bitmap);

// A memory context holding whatever bitmap is selected into it.
DeviceContext* CreateCompatibleDC(DeviceContext* like);
Bitmap* SelectObject(DeviceContext* dc, Bitmap* bitmap);
bool DeleteDC(DeviceContext* dc);

// A context that draws onto a surface, converting colours to its 16-bit format.
HRESULT GetDC(Surface* surface, DeviceContext** dc);
HRESULT ReleaseDC(Surface* surface, DeviceContext* dc);

// Copies (stretching) from a memory context onto a surface context.
bool StretchBlt(DeviceContext* dst, int x, int y, int width, int height, DeviceContext* src, int srcX, int srcY,
                int srcWidth, int srcHeight, uint32_t rop);
COLORREF GetPixel(DeviceContext* dc, int x, int y);
COLORREF SetPixel(DeviceContext* dc, int x, int y, COLORREF colour);

// The colour conversions every surface context uses: a COLORREF keeps the top
// 5-6-5 bits of its channels, and a 16-bit pixel widens back by repeating its
// top bits, so pure white and black survive the round trip.
uint16_t PackRgb565(COLORREF colour);
COLORREF UnpackRgb565(uint16_t pixel);
