// Keys, the left button and the pointer, written once over the host
// interface: the host reports key, button and motion events, and this keeps
// them as the key state and pointer position the game polls once a frame.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/platform_core/platform_core.h"

namespace {

// Motion events still queued from before a warp carry the old position; at
// most this many are dropped while waiting for the warp's own event.
constexpr int kMaxStaleMotions = 8;
constexpr int kVirtualKeyCount = 256;
// Usages of the keyboard page the hosts report fit in a byte.
constexpr int kKeyUsageCount = 256;

// ShortTapCounts: a tap shorter than a frame would be missed by the
// once-a-frame polling, so a release reaches the key state only once this many
// frames have ended since the press (EndInputFrame).
constexpr uint64_t kFramesAKeyStaysDown = 2;

struct InputState {
  Point pointer;  // frame pixels, from the last motion taken
  bool warpPending = false;
  int warpWindowX = 0;
  int warpWindowY = 0;
  int staleMotions = 0;
  // Keys and the left button as the events left them, by virtual key; a
  // count, since two physical keys (both Shifts, both Returns) share one.
  int heldKeys[kVirtualKeyCount] = {};
  bool buttonHeld = false;
  uint64_t framesEnded = 0;
  uint64_t pressedAtFrame[kVirtualKeyCount] = {};
  bool releasePending[kVirtualKeyCount] = {};
  bool dispatchingKeyDown = false;
  bool shiftWithKeyDown = false;
  // The virtual key each physical key's press gave, so its release lifts that
  // key even if the layout changed while it was held.
  int virtualKeyAt[kKeyUsageCount] = {};
  // Where the present last put the frame in the window (PointerOnThePicture);
  // until it says, where a present would put it.
  bool frameShownKnown = false;
  FrameViewport frameShown;
};

InputState input;

bool IsVirtualKey(int virtualKey) { return virtualKey > 0 && virtualKey < kVirtualKeyCount; }

// The frame pixel whose sample the window pixel's centre takes when the frame
// is stretched over the viewport; points over the borders read as the nearest
// frame pixel.
int WindowToFrameSpan(int windowPosition, int viewportStart, int viewportSpan, int frameSpan) {
  int frame = static_cast<int>(std::floor((windowPosition - viewportStart + 0.5) * frameSpan / viewportSpan));
  return std::clamp(frame, 0, frameSpan - 1);
}

// The window pixel at the centre of a frame pixel, which maps back onto it.
int FrameToWindowSpan(int framePosition, int viewportStart, int viewportSpan, int frameSpan) {
  return viewportStart + static_cast<int>(std::floor((framePosition + 0.5) * viewportSpan / frameSpan));
}

FrameViewport CurrentFrameViewport() {
  if (input.frameShownKnown) return input.frameShown;
  int width = kScreenWidth, height = kScreenHeight;
  HostWindowSize(&width, &height);
  return FrameViewportIn(width, height);
}

void Press(int virtualKey) {
  input.pressedAtFrame[virtualKey] = input.framesEnded;
  input.releasePending[virtualKey] = false;
}

void Lift(int virtualKey) {
  if (input.framesEnded < input.pressedAtFrame[virtualKey] + kFramesAKeyStaysDown)
    input.releasePending[virtualKey] = true;
}

}  // namespace

FrameViewport FrameViewportIn(int windowWidth, int windowHeight) {
  double scale = std::min(windowWidth / double(kScreenWidth), windowHeight / double(kScreenHeight));
  if (scale >= kSmallestWholeFactor) scale = std::floor(scale);
  FrameViewport viewport;
  viewport.width = std::max(1, static_cast<int>(std::lround(kScreenWidth * scale)));
  viewport.height = std::max(1, static_cast<int>(std::lround(kScreenHeight * scale)));
  viewport.x = (windowWidth - viewport.width) / 2;
  viewport.y = (windowHeight - viewport.height) / 2;
  return viewport;
}

// --- Events from the host ---

void TakeKeyDown(int virtualKey, bool shiftDown, bool altDown, bool repeat) {
  if (!IsVirtualKey(virtualKey)) return;
  // AltEnterWindow: the combination belongs to the window alone; no screen
  // and no name entry sees it, and its key-up finds no key held.
  if (virtualKey == VK_RETURN && altDown) {
    if (!repeat) HostSwitchWindowMode();
    return;
  }
  if (repeat) {
    // A key held since before DiscardKeyPresses stays silent until pressed again.
    if (input.heldKeys[virtualKey] == 0) return;
  } else {
    HoldKey(virtualKey);
  }
  // ShiftAsTyped: the case of a typed key is fixed when it goes down.
  QueueMessage(WM_KEYDOWN, static_cast<uintptr_t>(virtualKey), shiftDown ? kShiftDownWithKey : 0);
}

void HoldKey(int virtualKey) {
  if (!IsVirtualKey(virtualKey)) return;
  ++input.heldKeys[virtualKey];
  Press(virtualKey);
}

void TakeKeyUp(int virtualKey) {
  if (!IsVirtualKey(virtualKey) || input.heldKeys[virtualKey] == 0) return;
  --input.heldKeys[virtualKey];
  if (input.heldKeys[virtualKey] == 0) Lift(virtualKey);
}

void TakeKeyDownAt(int usage, uint32_t label, bool shiftDown, bool altDown, bool repeat) {
  if (usage <= 0 || usage >= kKeyUsageCount) return;
  // A repeat is the key its press was, whatever the label reads now.
  if (!repeat || input.virtualKeyAt[usage] == 0) input.virtualKeyAt[usage] = VirtualKeyOfKey(usage, label);
  TakeKeyDown(input.virtualKeyAt[usage], shiftDown, altDown, repeat);
}

void TakeKeyUpAt(int usage) {
  if (usage <= 0 || usage >= kKeyUsageCount) return;
  TakeKeyUp(input.virtualKeyAt[usage]);
  input.virtualKeyAt[usage] = 0;
}

// KeyboardLostReleasesKeys: the key-ups of keys let go while another window
// had the keyboard go to that window, so whatever is held now reads up.
void TakeKeyboardLost() {
  std::fill(std::begin(input.heldKeys), std::end(input.heldKeys), 0);
  std::fill(std::begin(input.releasePending), std::end(input.releasePending), false);
  std::fill(std::begin(input.virtualKeyAt), std::end(input.virtualKeyAt), 0);
  input.buttonHeld = false;
  // A pad's releases may be lost with the keyboard too.
  SilencePadButtons();
}

void TakeFrameShownAt(const FrameViewport& where) {
  input.frameShown = where;
  input.frameShownKnown = true;
}

void TakeButton(bool down) {
  if (down) {
    input.buttonHeld = true;
    Press(VK_LBUTTON);
  } else if (input.buttonHeld) {
    input.buttonHeld = false;
    Lift(VK_LBUTTON);
  }
}

void TakePointerMotion(int windowX, int windowY) {
  if (input.warpPending) {
    if (windowX == input.warpWindowX && windowY == input.warpWindowY) {
      input.warpPending = false;  // the warp's own event: the pointer is already there
      return;
    }
    if (++input.staleMotions <= kMaxStaleMotions) return;
    input.warpPending = false;
  }
  const FrameViewport viewport = CurrentFrameViewport();
  input.pointer = Point{WindowToFrameSpan(windowX, viewport.x, viewport.width, kScreenWidth),
                        WindowToFrameSpan(windowY, viewport.y, viewport.height, kScreenHeight)};
}

// --- Scripted input ---

void SetKeyHeld(int virtualKey, bool down) {
  const int key = virtualKey & 0xFF;
  if (key == VK_LBUTTON) input.buttonHeld = down;
  else input.heldKeys[key] = down ? 1 : 0;
  input.releasePending[key] = false;
}

void SetPointerInFrame(int x, int y) { input.pointer = Point{x, y}; }

void ForgetInputState() {
  const uint64_t framesEnded = input.framesEnded;
  input = InputState{};
  ForgetPadState();
  // Frames go on counting, so a press is never taken for an older one.
  input.framesEnded = framesEnded;
}

void BeginKeyDownDispatch(intptr_t lParam) {
  input.dispatchingKeyDown = true;
  input.shiftWithKeyDown = (lParam & kShiftDownWithKey) != 0;
}

void EndKeyDownDispatch() { input.dispatchingKeyDown = false; }

// --- platform.h ---

int16_t GetAsyncKeyState(int virtualKey) {
  int key = virtualKey & 0xFF;
  bool down = key == VK_LBUTTON ? input.buttonHeld : input.heldKeys[key] > 0;
  if (key == VK_SHIFT && input.dispatchingKeyDown)
    return input.shiftWithKeyDown ? static_cast<int16_t>(kKeyDownBit) : 0;
  return down || input.releasePending[key] ? static_cast<int16_t>(kKeyDownBit) : 0;
}

int16_t GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

void DiscardKeyPresses() {
  // Before the window exists the system holds no events, and there is nothing to forget.
  if (!IsWindowOpen()) return;
  // StartUpKeysNeverAct: whatever the host has gathered so far goes too.
  HostPollEvents();
  DropQueuedMessages(WM_KEYDOWN);
  TakeKeyboardLost();
}

void EndInputFrame() {
  ++input.framesEnded;
  for (int key = 0; key < kVirtualKeyCount; ++key)
    if (input.releasePending[key] && input.framesEnded >= input.pressedAtFrame[key] + kFramesAKeyStaysDown)
      input.releasePending[key] = false;
}

bool GetCursorPos(Point* point) {
  *point = input.pointer;
  return true;
}

bool SetCursorPos(int x, int y) {
  Point target{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
  const FrameViewport viewport = CurrentFrameViewport();
  // The centre of the frame pixel, so the point reads back as the same pixel.
  const int windowX = FrameToWindowSpan(target.x, viewport.x, viewport.width, kScreenWidth);
  const int windowY = FrameToWindowSpan(target.y, viewport.y, viewport.height, kScreenHeight);
  input.pointer = target;
  input.warpPending = false;
  if (IsWindowOpen() && HostWarpPointer(windowX, windowY)) {
    input.warpWindowX = windowX;
    input.warpWindowY = windowY;
    input.warpPending = true;
    input.staleMotions = 0;
  }
  return true;
}
