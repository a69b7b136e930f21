// Keys, the left button and the pointer on SDL2: SDL's key and mouse events
// kept as the key state and pointer position the game polls once a frame.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Motion events still queued from before a warp carry the old position; at
// most this many are dropped while waiting for the warp's own event.
constexpr int kMaxStaleMotions = 8;
constexpr int kVirtualKeyCount = 256;

struct KeyMapping {
  SDL_Scancode scancode;
  int virtualKey;
};

// Scancodes name physical keys, so these are the keys of a US layout.
constexpr KeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

// ShortTapCounts: a tap shorter than a frame would be missed by the
// once-a-frame polling, so a release reaches the key state only once this many
// frames have ended since the press (EndInputFrame).
constexpr uint64_t kFramesAKeyStaysDown = 2;

// The bit of a key-down message's lParam that says Shift was down when the key
// went down (the event's own modifier state, not the state at dispatch).
constexpr intptr_t kShiftDownWithKey = intptr_t{1} << 16;

struct InputState {
  int virtualKeyOf[SDL_NUM_SCANCODES] = {};
  Point pointer;  // frame pixels, from the last motion taken
  bool warpPending = false;
  int warpWindowX = 0;
  int warpWindowY = 0;
  int staleMotions = 0;
  // Keys and the left button as the events left them, by virtual key; a
  // count, since two physical keys (both Shifts, both Returns) share one.
  int heldScancodes[kVirtualKeyCount] = {};
  bool buttonHeld = false;
  uint64_t framesEnded = 0;
  uint64_t pressedAtFrame[kVirtualKeyCount] = {};
  bool releasePending[kVirtualKeyCount] = {};
  bool dispatchingKeyDown = false;
  bool shiftWithKeyDown = false;
};

InputState input;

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

Point WindowToFrame(int windowX, int windowY) {
  const FrameViewport viewport = CurrentFrameViewport();
  return Point{WindowToFrameSpan(windowX, viewport.x, viewport.width, kScreenWidth),
               WindowToFrameSpan(windowY, viewport.y, viewport.height, kScreenHeight)};
}

void TakeMotion(int windowX, int windowY) {
  if (input.warpPending) {
    if (windowX == input.warpWindowX && windowY == input.warpWindowY) {
      input.warpPending = false;  // the warp's own event: the pointer is already there
      return;
    }
    if (++input.staleMotions <= kMaxStaleMotions) return;
    input.warpPending = false;
  }
  input.pointer = WindowToFrame(windowX, windowY);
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

void PrepareInput() {
  int* virtualKeyOf = input.virtualKeyOf;
  for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; ++scancode)
    virtualKeyOf[scancode] = VK_A + (scancode - SDL_SCANCODE_A);
  // SDL orders the digit row 1..9, 0.
  for (int digit = 1; digit <= 9; ++digit) virtualKeyOf[SDL_SCANCODE_1 + digit - 1] = VK_0 + digit;
  virtualKeyOf[SDL_SCANCODE_0] = VK_0;
  for (int digit = 1; digit <= 9; ++digit) virtualKeyOf[SDL_SCANCODE_KP_1 + digit - 1] = VK_NUMPAD0 + digit;
  virtualKeyOf[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  for (int f = 0; f < 12; ++f) virtualKeyOf[SDL_SCANCODE_F1 + f] = VK_F1 + f;
  for (const KeyMapping& mapping : kKeyMappings) virtualKeyOf[mapping.scancode] = mapping.virtualKey;
}

bool TakeInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      int virtualKey = input.virtualKeyOf[event.key.keysym.scancode];
      if (virtualKey == 0) return true;
      // AltEnterWindow: the combination belongs to the window alone; no
      // screen and no name entry sees it, and its key-up finds no key held.
      if (virtualKey == VK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0) {
        if (!event.key.repeat) SwitchWindowMode();
        return true;
      }
      if (event.key.repeat) {
        // A key held since before DiscardKeyPresses stays silent until pressed again.
        if (input.heldScancodes[virtualKey] == 0) return true;
      } else {
        ++input.heldScancodes[virtualKey];
        Press(virtualKey);
      }
      // ShiftAsTyped: the case of a typed key is fixed when it goes down.
      intptr_t lParam = (event.key.keysym.mod & KMOD_SHIFT) != 0 ? kShiftDownWithKey : 0;
      PostGameMessage(WM_KEYDOWN, static_cast<uintptr_t>(virtualKey), lParam);
      return true;
    }
    case SDL_KEYUP: {
      int virtualKey = input.virtualKeyOf[event.key.keysym.scancode];
      if (virtualKey == 0 || input.heldScancodes[virtualKey] == 0) return true;
      --input.heldScancodes[virtualKey];
      if (input.heldScancodes[virtualKey] == 0) Lift(virtualKey);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        input.buttonHeld = true;
        Press(VK_LBUTTON);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && input.buttonHeld) {
        input.buttonHeld = false;
        Lift(VK_LBUTTON);
      }
      return true;
    case SDL_MOUSEMOTION: TakeMotion(event.motion.x, event.motion.y); return true;
    default: return false;
  }
}

void BeginKeyDownDispatch(intptr_t lParam) {
  input.dispatchingKeyDown = true;
  input.shiftWithKeyDown = (lParam & kShiftDownWithKey) != 0;
}

void EndKeyDownDispatch() { input.dispatchingKeyDown = false; }

int16_t GetAsyncKeyState(int virtualKey) {
  int key = virtualKey & 0xFF;
  bool down = key == VK_LBUTTON ? input.buttonHeld : input.heldScancodes[key] > 0;
  if (key == VK_SHIFT && input.dispatchingKeyDown)
    return input.shiftWithKeyDown ? static_cast<int16_t>(kKeyDownBit) : 0;
  return down || input.releasePending[key] ? static_cast<int16_t>(kKeyDownBit) : 0;
}

int16_t GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

void DiscardKeyPresses() {
  // Before the window exists SDL holds no events, and there is nothing to forget.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  // StartUpKeysNeverAct: whatever SDL has gathered so far goes too.
  PumpSdlEvents();
  DropQueuedMessages(WM_KEYDOWN);
  std::fill(std::begin(input.heldScancodes), std::end(input.heldScancodes), 0);
  std::fill(std::begin(input.releasePending), std::end(input.releasePending), false);
  input.buttonHeld = false;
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
  input.warpWindowX = FrameToWindowSpan(target.x, viewport.x, viewport.width, kScreenWidth);
  input.warpWindowY = FrameToWindowSpan(target.y, viewport.y, viewport.height, kScreenHeight);
  input.pointer = target;
  input.warpPending = true;
  input.staleMotions = 0;
  if (GameSdlWindow() != nullptr) SDL_WarpMouseInWindow(GameSdlWindow(), input.warpWindowX, input.warpWindowY);
  return true;
}
