#include "tests/real_screen.h"

#include <chrono>

#include "platform/shared/gdi.h"

namespace {

uint32_t OnScreen(COLORREF colour) {
  uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  r >>= 3, g >>= 2, b >>= 3;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// The frame pixel a screen pixel shows: the 16-bit value back from its 24 bits.
// Displays widen 16 bits differently (SDL repeats a channel's top bits, Wine
// rounds), but every widening keeps the nearest 16-bit value, so frames are
// compared as the game made them.
uint32_t FramePixel(uint32_t rgb) {
  auto narrow = [](uint32_t value, uint32_t levels) { return (value * levels + 127) / 255; };
  return narrow(rgb >> 16, 31) << 11 | narrow((rgb >> 8) & 0xFF, 63) << 5 | narrow(rgb & 0xFF, 31);
}

bool SameFramePixel(uint32_t shown, uint32_t expected) { return FramePixel(shown) == FramePixel(expected); }

}  // namespace

Picture::Picture(const std::string& path, int w, int h) {
  Bitmap* bitmap = LoadImageA(path.c_str(), IMAGE_BITMAP, w, h, LR_LOADFROMFILE);
  if (bitmap == nullptr) return;
  width = w, height = h;
  for (COLORREF c : bitmap->pixels) screen.push_back(OnScreen(c));
  DeleteObject(bitmap);
}

bool Shows(const Screenshot& shot, const Picture& picture, int left, int top, bool keyed, int fromY, int toY) {
  if (toY < 0) toY = picture.height;
  int compared = 0, matched = 0;
  for (int y = fromY; y < toY; ++y)
    for (int x = 0; x < picture.width; ++x) {
      uint32_t expected = picture.At(x, y);
      if (keyed && expected == 0) continue;
      ++compared;
      matched += SameFramePixel(shot.Pixel(left + x, top + y), expected);
    }
  return compared > 0 && matched == compared;
}

bool ShowsHelpBalls(const Screenshot& shot, const Picture& ball) {
  const int places[][2] = {{262, 165}, {272, 165}, {262, 175}, {272, 175}, {282, 175}, {292, 175}, {302, 175}};
  for (const auto& p : places)
    if (!Shows(shot, ball, p[0], p[1], false)) return false;
  return true;
}

bool ShowsText(const Screenshot& shot, const Picture& letters, const std::string& text, int left, int top) {
  int compared = 0, matched = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int code = static_cast<unsigned char>(text[i]);
    if (code <= 32 || code > 126) continue;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint32_t ink = letters.At((code - 33) * 8 + x, y);
        if (ink == 0) continue;
        ++compared;
        matched += SameFramePixel(shot.Pixel(left + static_cast<int>(i) * 8 + x, top + y), ink);
      }
  }
  return compared > 0 && matched == compared;
}

bool LoseAGameToNameEntry(RealGame& real, const Picture& letters) {
  if (!real.Xdotool({"mousemove", "600", "100"}) || !real.Xdotool({"key", "n"})) return false;
  // Nobody plays: every ball is lost, four times over, usually within half a
  // minute. A ball the resting paddle sends straight up comes back to it for
  // ever, so after a while the pointer starts to wander and breaks such a loop.
  for (int wait = 0; wait < 22; ++wait) {
    if (wait >= 9 && !real.Xdotool({"mousemove", std::to_string(40 + 97 * wait % 560), "100"})) return false;
    if (real.WaitForScreen([&](const Screenshot& s) { return ShowsText(s, letters, "ENTER NAME:", 276, 140); },
                           std::chrono::seconds(10)))
      return true;
  }
  return false;
}
