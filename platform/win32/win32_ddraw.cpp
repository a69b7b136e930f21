// The display on DirectDraw. The game composes every frame in the shared
// software surfaces, so the pixels are the same as on every other host; this
// file only puts a finished frame on the screen. In the exclusive 640 x 480 x
// 16 mode the frame goes into the primary's one attached back buffer and is
// copied from there onto the primary (in bands), never flipped. In an
// ordinary window (Alt+Enter) the primary is the desktop's, clipped to the
// window, and the frame is stretched onto it from an off-screen surface.
#include <ddraw.h>

#include <cstring>

#include "platform/win32/win32_native.h"

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kFrameBits = 16;
// The exclusive mode's copy onto the primary goes in bands of this many rows.
// Wine shows a 16-bit primary on a 24-bit X screen by converting what each
// copy changed into a buffer of its own; at 160 rows that buffer (400 KiB)
// comes from its heap, where one of the whole frame (1.2 MB) is fresh memory
// mapped and faulted in page by page every frame: a third of its cost. On
// Windows the three copies cost what one does.
constexpr int kPresentBandRows = 160;
static_assert(kFrameHeight % kPresentBandRows == 0, "the bands cover the frame");
// The cooperative level the game asks for: exclusive full screen, with
// Ctrl+Alt+Del and mode X allowed.
constexpr DWORD kExclusiveLevel = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;

struct DisplayState {
  LPDIRECTDRAW directDraw = nullptr;
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE back = nullptr;  // attached back buffer, or the window's off-screen frame
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  bool windowed = false;
  // The primary's pixel layout: the channel masks and their bit count.
  DWORD bits = kFrameBits;
  DWORD redMask = 0xF800, greenMask = 0x07E0, blueMask = 0x001F;
  // A frame pixel in the primary's layout is the two halves' entries or'ed
  // together: the conversion only places and repeats bits (ConvertPixel).
  DWORD fromHighByte[256] = {}, fromLowByte[256] = {};
};

DisplayState display;

template <typename T>
void ReleaseObject(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

void ReleaseSurfaces() {
  if (display.primary != nullptr) display.primary->SetClipper(nullptr);
  ReleaseObject(display.clipper);
  // GetAttachedSurface counted a reference to the back buffer, so it is
  // released like the window's own off-screen frame.
  ReleaseObject(display.back);
  ReleaseObject(display.primary);
}

int LowestBit(DWORD mask) {
  int bit = 0;
  while (bit < 32 && (mask & (DWORD{1} << bit)) == 0) ++bit;
  return bit;
}

// One 565 channel, widened by repeating its top bits, into a mask of the
// display's layout.
DWORD PlaceChannel(uint32_t value, int valueBits, DWORD mask) {
  if (mask == 0) return 0;
  const int low = LowestBit(mask);
  int maskBits = 0;
  while (low + maskBits < 32 && (mask & (DWORD{1} << (low + maskBits))) != 0) ++maskBits;
  uint32_t wide = value << (32 - valueBits);
  for (int filled = valueBits; filled < 32; filled *= 2) wide |= wide >> filled;
  return (static_cast<DWORD>(wide >> (32 - maskBits)) << low) & mask;
}

DWORD ConvertPixel(uint16_t pixel) {
  return PlaceChannel(pixel >> 11, 5, display.redMask) | PlaceChannel((pixel >> 5) & 63, 6, display.greenMask) |
         PlaceChannel(pixel & 31, 5, display.blueMask);
}

void ReadPixelLayout() {
  DDPIXELFORMAT format = {};
  format.dwSize = sizeof format;
  if (display.primary->GetPixelFormat(&format) != DD_OK || (format.dwFlags & DDPF_RGB) == 0) return;
  display.bits = format.dwRGBBitCount;
  display.redMask = format.dwRBitMask;
  display.greenMask = format.dwGBitMask;
  display.blueMask = format.dwBBitMask;
  for (uint32_t byte = 0; byte < 256; ++byte) {
    display.fromHighByte[byte] = ConvertPixel(static_cast<uint16_t>(byte << 8));
    display.fromLowByte[byte] = ConvertPixel(static_cast<uint16_t>(byte));
  }
}

bool MakeExclusiveSurfaces() {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  if (display.directDraw->CreateSurface(&desc, &display.primary, nullptr) != DD_OK) return false;
  DDSCAPS caps = {DDSCAPS_BACKBUFFER};
  if (display.primary->GetAttachedSurface(&caps, &display.back) != DD_OK) {
    ReleaseSurfaces();
    return false;
  }
  ReadPixelLayout();
  return true;
}

bool EnterExclusiveMode() {
  MakeWin32WindowCoverScreen();
  display.directDraw->SetCooperativeLevel(GameWin32Window(), kExclusiveLevel);
  display.directDraw->SetDisplayMode(kFrameWidth, kFrameHeight, kFrameBits);
  // The mode change resizes the screen; the window follows it.
  MakeWin32WindowCoverScreen();
  display.windowed = false;
  return MakeExclusiveSurfaces();
}

bool MakeWindowSurfaces() {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (display.directDraw->CreateSurface(&desc, &display.primary, nullptr) != DD_OK) return false;
  if (display.directDraw->CreateClipper(0, &display.clipper, nullptr) == DD_OK) {
    display.clipper->SetHWnd(0, GameWin32Window());
    display.primary->SetClipper(display.clipper);
  }
  DDSURFACEDESC frame = {};
  frame.dwSize = sizeof frame;
  frame.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  frame.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  frame.dwWidth = kFrameWidth;
  frame.dwHeight = kFrameHeight;
  if (display.directDraw->CreateSurface(&frame, &display.back, nullptr) != DD_OK) {
    ReleaseSurfaces();
    return false;
  }
  ReadPixelLayout();
  return true;
}

bool EnterWindowMode() {
  display.directDraw->RestoreDisplayMode();
  display.directDraw->SetCooperativeLevel(GameWin32Window(), DDSCL_NORMAL);
  display.windowed = true;
  // AltEnterWindow: measured in the desktop's own mode, now it is back.
  int32_t roomWidth = kFrameWidth, roomHeight = kFrameHeight;
  GetWin32OrdinaryRoom(&roomWidth, &roomHeight);
  int width = kFrameWidth, height = kFrameHeight;
  OrdinaryWindowSize(roomWidth, roomHeight, &width, &height);
  MakeWin32WindowOrdinary(width, height);
  return MakeWindowSurfaces();
}

bool IsFrameLayout() {
  return display.bits == kFrameBits && display.redMask == 0xF800 && display.greenMask == 0x07E0 &&
         display.blueMask == 0x001F;
}

inline DWORD ConvertByHalves(uint16_t pixel) {
  return display.fromHighByte[pixel >> 8] | display.fromLowByte[pixel & 0xFF];
}

// The frame into a locked surface of the display's layout: a plain copy in
// the game's own mode, a conversion on any other desktop.
void CopyFrame(const uint16_t* pixels, int32_t pitchPixels, uint8_t* target, LONG targetPitch) {
  const bool plain = IsFrameLayout();
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint16_t* from = pixels + static_cast<size_t>(y) * pitchPixels;
    uint8_t* row = target + static_cast<size_t>(y) * targetPitch;
    if (plain) {
      std::memcpy(row, from, kFrameWidth * sizeof(uint16_t));
    } else if (display.bits == 32) {
      for (int x = 0; x < kFrameWidth; ++x) reinterpret_cast<uint32_t*>(row)[x] = ConvertByHalves(from[x]);
    } else if (display.bits == 16) {
      for (int x = 0; x < kFrameWidth; ++x)
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(ConvertByHalves(from[x]));
    } else if (display.bits == 24) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const DWORD wide = ConvertByHalves(from[x]);
        std::memcpy(row + 3 * x, &wide, 3);
      }
    }
  }
}

// Black around the frame in the window's client area, in screen coordinates.
void FillWindowBorders(const RECT& client, const RECT& frame) {
  DDBLTFX fill = {};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 0;
  const RECT borders[] = {{client.left, client.top, client.right, frame.top},
                          {client.left, frame.bottom, client.right, client.bottom},
                          {client.left, frame.top, frame.left, frame.bottom},
                          {frame.right, frame.top, client.right, frame.bottom}};
  for (RECT border : borders)
    if (border.right > border.left && border.bottom > border.top)
      display.primary->Blt(&border, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
}

}  // namespace

bool OpenDirectDrawScreen() {
  if (display.directDraw != nullptr) return display.primary != nullptr;
  if (GameWin32Window() == nullptr || DirectDrawCreate(nullptr, &display.directDraw, nullptr) != DD_OK) {
    display.directDraw = nullptr;
    return false;
  }
  if (!EnterExclusiveMode()) {
    CloseDirectDrawScreen();
    return false;
  }
  return true;
}

bool PresentDirectDrawFrame(const uint16_t* pixels, int32_t pitchPixels, const Win32Viewport& viewport) {
  if (!RestoreDirectDrawScreen() || display.back == nullptr) return false;
  if (display.back->IsLost() != DD_OK && display.back->Restore() != DD_OK) return false;
  DDSURFACEDESC locked = {};
  locked.dwSize = sizeof locked;
  if (display.back->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return false;
  CopyFrame(pixels, pitchPixels, static_cast<uint8_t*>(locked.lpSurface), locked.lPitch);
  display.back->Unlock(nullptr);
  if (!display.windowed) {
    bool shown = true;
    for (int top = 0; top < kFrameHeight; top += kPresentBandRows) {
      RECT band = {0, top, kFrameWidth, top + kPresentBandRows};
      shown = display.primary->BltFast(0, top, display.back, &band, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT) == DD_OK &&
              shown;
    }
    return shown;
  }
  // The window's primary is the whole desktop: the target is in screen
  // coordinates, and the clipper keeps the copy inside the window.
  HWND window = GameWin32Window();
  if (IsIconic(window)) return true;
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  RECT frame = {origin.x + viewport.x, origin.y + viewport.y, origin.x + viewport.x + viewport.width,
                origin.y + viewport.y + viewport.height};
  FillWindowBorders(client, frame);
  return display.primary->Blt(&frame, display.back, nullptr, DDBLT_WAIT, nullptr) == DD_OK;
}

bool IsDirectDrawLost() { return display.primary == nullptr || display.primary->IsLost() != DD_OK; }

bool RestoreDirectDrawScreen() {
  if (display.directDraw == nullptr) return false;
  if (display.primary == nullptr) return display.windowed ? MakeWindowSurfaces() : EnterExclusiveMode();
  if (display.primary->IsLost() == DD_OK) return true;
  if (!display.windowed) {
    display.directDraw->SetDisplayMode(kFrameWidth, kFrameHeight, kFrameBits);
    // Back from switching away as it was: the desktop's own mode may have
    // stretched the window while it was away.
    MakeWin32WindowCoverScreen();
  }
  // Restoring the primary restores its attached back buffer with it.
  if (display.primary->Restore() != DD_OK) return false;
  if (display.windowed && display.back->IsLost() != DD_OK) display.back->Restore();
  return true;
}

void SwitchDirectDrawMode() {
  if (display.directDraw == nullptr) return;
  ReleaseSurfaces();
  if (display.windowed) EnterExclusiveMode();
  else EnterWindowMode();
}

bool IsDirectDrawWindowed() { return display.windowed; }

void CloseDirectDrawScreen() {
  if (display.directDraw == nullptr) return;
  ReleaseSurfaces();
  display.directDraw->RestoreDisplayMode();
  display.directDraw->SetCooperativeLevel(GameWin32Window(), DDSCL_NORMAL);
  ReleaseObject(display.directDraw);
}
