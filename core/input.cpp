#include "core/input.h"

#include "platform/platform.h"

namespace {
constexpr int kVirtualKeyCount = 256;
}  // namespace

// HeldKeyActsEveryFrame: the state is read as it is now, with no edge
// detection, so a key held across frames counts in each of them.
bool IsKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & kKeyDownBit) != 0; }

// The answers are thrown away: asking every key is what drains the state the
// window system keeps of presses made before the game was ready. Presses made
// while the passes slept are then thrown away with the rest, so a key tapped
// during start-up never acts (StartUpKeysNeverAct).
void FlushInput() {
  for (int pass = 0; pass < kFlushPasses; ++pass) {
    ReadEveryKeyOnce();
    Sleep(kFlushPassMs);
  }
  DiscardKeyPresses();
}

void ReadEveryKeyOnce() {
  for (int key = 0; key < kVirtualKeyCount; ++key) {
    if (!(GetAsyncKeyState(key) & kKeyDownBit)) GetKeyState(key);
  }
  GetKeyState(VK_LBUTTON);
  GetAsyncKeyState(VK_LBUTTON);
}

void WaitMilliseconds(int32_t milliseconds) {
  uint32_t start = timeGetTime();
  // Sleeping first spares a core; the polling still decides the reading it ends on.
  if (milliseconds > 0) SleepUntilClock(start + static_cast<uint32_t>(milliseconds));
  PollClockUntil(start, milliseconds);
}

void PollClockUntil(uint32_t start, int32_t milliseconds) {
  // The difference is taken modulo 2^32, so a wait across the clock's wrap lasts as long.
  while (true) {
    uint32_t elapsed = timeGetTime() - start;
    if (milliseconds <= 0 || elapsed >= static_cast<uint32_t>(milliseconds)) return;
  }
}
