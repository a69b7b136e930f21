// What a joystick the multimedia calls read means as a pad of the standard
// layout: the buttons as an Xbox-style pad's driver numbers them (1 A, 2 B,
// 3 X, 4 Y, 7 Back, 8 Start), the hat as the d-pad, the first two axes as the
// left stick. Apart from the Windows calls, so it is proven on every build.
#pragma once
#include "platform/host.h"
#include "platform/win32/win32_system.h"

namespace win32_pad_map {

struct ButtonMapping {
  int driverButton;  // from 1
  PadButton pad;
};
constexpr ButtonMapping kButtons[] = {
    {1, kPadA}, {2, kPadB}, {3, kPadX}, {4, kPadY}, {7, kPadBack}, {8, kPadStart},
};

constexpr uint32_t kHatAtRest = 0xFFFF;
constexpr uint32_t kHatTurn = 36000;  // hundredths of a degree

constexpr uint32_t Bit(PadButton button) { return uint32_t{1} << button; }

// The hat's eight directions, each the d-pad buttons within 67.5 degrees of it.
inline uint32_t DpadOfHat(uint32_t hat) {
  if (hat == kHatAtRest || hat >= kHatTurn) return 0;
  uint32_t buttons = 0;
  const auto within = [hat](uint32_t direction) {
    const uint32_t apart = (hat + kHatTurn - direction) % kHatTurn;
    return apart < 6750 || apart > kHatTurn - 6750;
  };
  if (within(0)) buttons |= Bit(kPadUp);
  if (within(9000)) buttons |= Bit(kPadRight);
  if (within(18000)) buttons |= Bit(kPadDown);
  if (within(27000)) buttons |= Bit(kPadLeft);
  return buttons;
}

}  // namespace win32_pad_map

inline PadState PadOfJoystick(const Win32JoystickReading& joystick) {
  using namespace win32_pad_map;
  PadState pad;
  for (const ButtonMapping& mapping : kButtons)
    if (joystick.buttons & (uint32_t{1} << (mapping.driverButton - 1))) pad.buttons |= Bit(mapping.pad);
  pad.buttons |= DpadOfHat(joystick.hat);
  pad.stickX = joystick.x;
  pad.stickY = joystick.y;
  return pad;
}
