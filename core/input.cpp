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
void ReadEveryKeyOnce() {
  for (int key = 0; key < kVirtualKeyCount; ++key) {
    if (!(GetAsyncKeyState(key) & kKeyDownBit)) GetKeyState(key);
  }
  GetKeyState(VK_LBUTTON);
  GetAsyncKeyState(VK_LBUTTON);
}
