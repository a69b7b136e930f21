// Pads on the multimedia joystick calls of winmm (joyGetPosEx), which the game
// imports already and every Windows has, XP included; a pad of the common kind
// answers there as well, in the layout its driver gives.
#include "platform/win32/win32_native.h"

namespace {

// winmm numbers its joysticks from 0; sixteen is all it has.
constexpr UINT kJoysticks = 16;
// A number that did not answer is asked again only after this long.
constexpr DWORD kLookAgainMs = 2000;

struct Joystick {
  bool plugged = false;
  DWORD lookedAt = 0;
  bool lookedBefore = false;
  JOYCAPSA caps = {};
};

Joystick joysticks[kJoysticks];

float Axis(DWORD value, UINT least, UINT most) {
  if (most <= least) return 0;
  return static_cast<float>((2.0 * (value - least)) / (most - least) - 1.0);
}

bool Read(UINT id, Win32JoystickReading* reading) {
  JOYINFOEX info = {};
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS | JOY_RETURNPOVCTS;
  if (joyGetPosEx(id, &info) != JOYERR_NOERROR) return false;
  const JOYCAPSA& caps = joysticks[id].caps;
  reading->buttons = info.dwButtons;
  reading->hat = (caps.wCaps & JOYCAPS_HASPOV) ? info.dwPOV : 0xFFFF;
  reading->x = Axis(info.dwXpos, caps.wXmin, caps.wXmax);
  reading->y = Axis(info.dwYpos, caps.wYmin, caps.wYmax);
  return true;
}

}  // namespace

int ReadWin32Joysticks(Win32JoystickReading* readings, int room) {
  const DWORD now = timeGetTime();
  int read = 0;
  for (UINT id = 0; id < kJoysticks && read < room; ++id) {
    Joystick& joystick = joysticks[id];
    if (!joystick.plugged) {
      if (joystick.lookedBefore && now - joystick.lookedAt < kLookAgainMs) continue;
      joystick.lookedBefore = true;
      joystick.lookedAt = now;
      if (joyGetDevCapsA(id, &joystick.caps, sizeof joystick.caps) != JOYERR_NOERROR) continue;
      joystick.plugged = true;
    }
    if (Read(id, &readings[read])) ++read;
    else joystick.plugged = false;
  }
  return read;
}
