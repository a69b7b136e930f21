// The display device and the game's pictures. Frames are composed on the back
// buffer and copied to the visible surface; the chain is never flipped.
#include "render/display.h"

#include <cstring>

#include "core/game_state.h"
#include "core/system.h"

namespace {

constexpr COLORREF kBlack = 0;
constexpr uint32_t kNoPixelValue = 0xFFFFFFFFu;
constexpr uint32_t kBitmapRecordSize = 24;

// The picture table. A size of 0 is read from the named field of the game
// record at load time, so the tile and brick sizes stay in one place.
struct ImageEntry {
  Surface* GameState::*field;
  const char* file;
  int32_t width;
  int32_t GameState::*widthField;
  int32_t height;
  int32_t GameState::*heightField;
  bool keyed;  // black is transparent
};

constexpr ImageEntry kImages[] = {
    {&GameState::blankImage, "gfx/blank.bmp", 0, &GameState::tileWidth, 0, &GameState::tileHeight, false},
    {&GameState::logoImage, "gfx/zorpa.bmp", kScreenWidth, nullptr, kScreenHeight, nullptr, true},
    {&GameState::lettersImage, "gfx/letters.bmp", 752, nullptr, 80, nullptr, true},
    {&GameState::numbersImage, "gfx/numbers.bmp", 40, nullptr, 80, nullptr, true},
    {&GameState::bricksImage, "gfx/bricks.bmp", 0, &GameState::brickWidth, 160, nullptr, false},
    {&GameState::ballImage, "gfx/ball.bmp", 8, nullptr, 8, nullptr, true},
    {&GameState::ball2Image, "gfx/ball2.bmp", 8, nullptr, 8, nullptr, true},
    {&GameState::paddleImage, "gfx/paddle.bmp", 64, nullptr, 16, nullptr, false},
    {&GameState::cursorImage, "gfx/curs.bmp", 18, nullptr, 32, nullptr, true},
    {&GameState::powerUpImage, "gfx/powerup.bmp", 64, nullptr, 16, nullptr, true},
    {&GameState::backdropImage1, "gfx/bg1.bmp", kScreenWidth, nullptr, kScreenHeight, nullptr, true},
    {&GameState::backdropImage2, "gfx/bg2.bmp", kScreenWidth, nullptr, kScreenHeight, nullptr, true},
    {&GameState::backdropImage3, "gfx/bg3.bmp", kScreenWidth, nullptr, kScreenHeight, nullptr, true},
};
constexpr int kImageCount = static_cast<int>(sizeof kImages / sizeof kImages[0]);

// Quitting gives the desktop its mode back and lets the front surface and the
// back buffer go; the pictures go with the process.
void ReleaseDisplay() {
  if (game.directDraw != nullptr) RestoreDisplayMode(game.directDraw);
  if (game.frontSurface != nullptr) Release(game.frontSurface);
  if (game.backBuffer != nullptr) Release(game.backBuffer);
  game.frontSurface = nullptr;
  game.backBuffer = nullptr;
}

}  // namespace

int InitDirectDraw() {
  SetDeviceRelease(DeviceRelease::Display, ReleaseDisplay);
  if (DirectDrawCreate(&game.directDraw) != DD_OK) return 0;
  SetCooperativeLevel(game.directDraw, game.mainWindow,
                      DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX);
  SetDisplayMode(game.directDraw, kScreenWidth, kScreenHeight, kScreenBitsPerPixel);

  SurfaceDesc desc{};
  desc.size = kSurfaceDescSize;
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.backBufferCount = 1;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (CreateSurface(game.directDraw, &desc, &game.frontSurface) != DD_OK) return 0;
  if (GetAttachedSurface(game.frontSurface, DDSCAPS_BACKBUFFER, &game.backBuffer) != DD_OK) return 0;
  return 1;
}

// MissingPictureLoadsBlack: a picture that is missing or cannot be read still
// gets its surface, at the size asked for and all black, so every screen can
// draw from it. Only a surface that cannot be made at all gives none.
Surface* LoadBitmapSurface(DirectDraw* directDraw, const char* fileName, int width, int height) {
  Bitmap* bitmap = LoadImageA(fileName, IMAGE_BITMAP, width, height, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  BitmapInfo info{};
  if (bitmap != nullptr && GetObjectA(bitmap, kBitmapRecordSize, &info) == 0) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (bitmap == nullptr) return CreatePlainSurface(directDraw, width, height);

  Surface* surface = CreatePlainSurface(directDraw, info.width, info.height);
  if (surface == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  DeviceContext* memory = CreateCompatibleDC(nullptr);
  if (memory != nullptr) {
    SelectObject(memory, bitmap);
    DeviceContext* target = nullptr;
    if (GetDC(surface, &target) == DD_OK) {
      StretchBlt(target, 0, 0, info.width, info.height, memory, 0, 0, info.width, info.height, SRCCOPY);
      ReleaseDC(surface, target);
    }
    DeleteDC(memory);
  }
  DeleteObject(bitmap);
  return surface;
}

// Lets the surface's own context draw the colour, then reads back the pixel
// value it wrote; the pixel is put back afterwards.
uint32_t MatchSurfaceColor(Surface* surface, COLORREF colour) {
  uint32_t result = kNoPixelValue;
  COLORREF saved = CLR_INVALID;
  DeviceContext* dc = nullptr;
  if (colour != CLR_INVALID && GetDC(surface, &dc) == DD_OK) {
    saved = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, colour);
    ReleaseDC(surface, dc);
  }

  SurfaceDesc desc{};
  desc.size = kSurfaceDescSize;
  HRESULT answer;
  while ((answer = Lock(surface, nullptr, &desc, 0)) == DDERR_WASSTILLDRAWING) {
  }
  if (answer == DD_OK) {
    // Only the first pixel's own bytes are read: a word of 32 bits would run
    // past the end of a surface one 16-bit pixel wide.
    uint32_t word = 0;
    const uint32_t bits = desc.rgbBitCount >= 1 && desc.rgbBitCount <= 32 ? desc.rgbBitCount : 32;
    std::memcpy(&word, desc.surface, (bits + 7) / 8);
    result = bits == 32 ? word : word & ((1u << bits) - 1u);
    Unlock(surface, nullptr);
  }

  if (colour != CLR_INVALID && GetDC(surface, &dc) == DD_OK) {
    SetPixel(dc, 0, 0, saved);
    ReleaseDC(surface, dc);
  }
  return result;
}

HRESULT SetSurfaceColorKey(Surface* surface, COLORREF colour) {
  const uint32_t value = MatchSurfaceColor(surface, colour);
  const ColorKey key{value, value};
  return SetColorKey(surface, DDCKEY_SRCBLT, &key);
}

void LoadImages() {
  for (const ImageEntry& entry : kImages) {
    const int32_t width = entry.widthField != nullptr ? game.*entry.widthField : entry.width;
    const int32_t height = entry.heightField != nullptr ? game.*entry.heightField : entry.height;
    Surface* surface = LoadBitmapSurface(game.directDraw, entry.file, width, height);
    game.*entry.field = surface;
    if (entry.keyed && surface != nullptr) SetSurfaceColorKey(surface, kBlack);
  }
}

void RestoreSurfaces() {
  game.displayActive = 1;
  Restore(game.backBuffer);
  Restore(game.frontSurface);
  Restore(game.lettersImage);
  Restore(game.numbersImage);
  Restore(game.blankImage);

  // The old pictures are released only after all new ones exist, so no new
  // surface can be handed the address of one it replaces.
  Surface* replaced[kImageCount];
  for (int i = 0; i < kImageCount; ++i) replaced[i] = game.*kImages[i].field;
  LoadImages();
  for (Surface* old : replaced) {
    if (old != nullptr) Release(old);
  }
}

void PresentFrame() { BltFast(game.frontSurface, 0, 0, game.backBuffer, &game.screenRect, DDBLTFAST_NOCOLORKEY); }
