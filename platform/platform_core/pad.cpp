// The gamepad, written once over the host interface: the host reports what its
// pads hold (TakePadState), and this turns it into the keys, pointer and key
// presses the game already reads. The game never learns a pad exists, so a
// run with no pad is the same run as before.
//
// PadButtonsMeanOneThing: the core cannot know which screen is showing, so
// each button means one thing everywhere, chosen so that no press both leaves
// a screen and acts on the next:
//   left, right (d-pad or stick)  the arrow keys, held
//   A        N while held (the menu's new game); when let go, a click on the
//            screens' continue prompt, and Space
//   X, Y     H and S while held: the menu's help and high scores
//   up, down pick the letter at the end of a name being typed
//   right    (as well) moves the picking on to the next letter
//   B        Backspace
//   Start    Enter, then F1: ends the name being typed, or leaves play
//   Back     Escape: quits, or keeps the name entered last
// The direction keys are never key-down messages, so a d-pad never types.
#include <algorithm>
#include <cmath>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/platform_core/platform_core.h"

namespace {

// A stick pushed less than this far from the centre is at rest.
constexpr float kStickDeadZone = 0.4f;
// A letter button held picks on by itself, as a held key repeats.
constexpr uint32_t kRepeatDelayMs = 400;
constexpr uint32_t kRepeatIntervalMs = 150;

// Inside the continue prompt of the help, high-score and game-over screens
// (x 212 to 428, y 395 to 415) and on no menu item; x 288 is also where the
// paddle stands centred, should A be let go in play.
constexpr Point kPromptPoint{288, 405};

constexpr int kLetterCount = 26;
constexpr int kNoLetter = -1;

constexpr uint32_t Bit(PadButton button) { return uint32_t{1} << button; }

// Held as the key of the same meaning, for as long as the button is.
struct HeldMapping {
  PadButton button;
  int virtualKey;
};
constexpr HeldMapping kHeldKeys[] = {
    {kPadLeft, VK_LEFT}, {kPadRight, VK_RIGHT}, {kPadA, 'N'}, {kPadX, 'H'}, {kPadY, 'S'},
};

struct PadInput {
  uint32_t held = 0;       // buttons, the stick's directions folded in
  uint32_t silent = 0;     // held through DiscardKeyPresses: nothing until let go
  int letter = kNoLetter;  // the letter picked last, still open to change
  PadButton repeating = kPadUp;
  uint32_t repeatDue = 0;
};

PadInput pad;

uint32_t ButtonsWithStick(const PadState& state) {
  uint32_t buttons = state.buttons;
  if (state.stickX <= -kStickDeadZone) buttons |= Bit(kPadLeft);
  if (state.stickX >= kStickDeadZone) buttons |= Bit(kPadRight);
  if (state.stickY <= -kStickDeadZone) buttons |= Bit(kPadUp);
  if (state.stickY >= kStickDeadZone) buttons |= Bit(kPadDown);
  return buttons;
}

void TypeKey(int virtualKey, bool shifted = false) {
  QueueMessage(WM_KEYDOWN, static_cast<uintptr_t>(virtualKey), shifted ? kShiftDownWithKey : 0);
}

// Up and down change the letter just picked, or pick a new one after it.
void PickLetter(int step) {
  if (pad.letter == kNoLetter) {
    pad.letter = step > 0 ? 0 : kLetterCount - 1;
  } else {
    TypeKey(VK_BACK);
    pad.letter = (pad.letter + step + kLetterCount) % kLetterCount;
  }
  TypeKey('A' + pad.letter, true);
}

void Press(PadButton button, uint32_t now) {
  for (const HeldMapping& mapping : kHeldKeys)
    if (mapping.button == button) HoldKey(mapping.virtualKey);
  switch (button) {
    case kPadUp:
    case kPadDown:
      PickLetter(button == kPadUp ? 1 : -1);
      pad.repeating = button;
      pad.repeatDue = now + kRepeatDelayMs;
      break;
    case kPadRight: pad.letter = kNoLetter; break;
    case kPadB:
      TypeKey(VK_BACK);
      pad.letter = kNoLetter;
      break;
    case kPadStart:
      // Enter ends a name being typed; F1 then finds no name entry and leaves
      // play, while on any other screen both do nothing.
      TypeKey(VK_RETURN);
      TypeKey(VK_F1);
      pad.letter = kNoLetter;
      break;
    case kPadBack:
      TypeKey(VK_ESCAPE);
      pad.letter = kNoLetter;
      break;
    default: break;
  }
}

void LetGo(PadButton button) {
  for (const HeldMapping& mapping : kHeldKeys)
    if (mapping.button == button) TakeKeyUp(mapping.virtualKey);
  if (button == kPadA) {
    // Let go rather than pressed, so a press that went on from a prompt to the
    // menu never starts a game there too: N has gone up first.
    SetCursorPos(kPromptPoint.x, kPromptPoint.y);
    HoldKey(VK_SPACE);
    TakeKeyUp(VK_SPACE);
    TakeButton(true);
    TakeButton(false);
  }
}

void RepeatLetter(uint32_t now) {
  if (!(pad.held & Bit(pad.repeating)) || (pad.silent & Bit(pad.repeating))) return;
  // The clock wraps: due is reached when the difference is under half its range.
  if (static_cast<int32_t>(now - pad.repeatDue) < 0) return;
  PickLetter(pad.repeating == kPadUp ? 1 : -1);
  pad.repeatDue = now + kRepeatIntervalMs;
}

}  // namespace

PadState MergePads(const PadState& a, const PadState& b) {
  PadState merged;
  merged.buttons = a.buttons | b.buttons;
  merged.stickX = std::fabs(a.stickX) >= std::fabs(b.stickX) ? a.stickX : b.stickX;
  merged.stickY = std::fabs(a.stickY) >= std::fabs(b.stickY) ? a.stickY : b.stickY;
  return merged;
}

void TakePadState(const PadState& state) {
  const uint32_t now = HostClock();
  const uint32_t buttons = ButtonsWithStick(state);
  const uint32_t pressed = buttons & ~pad.held;
  const uint32_t letGo = pad.held & ~buttons;
  pad.held = buttons;
  for (int button = 0; button < 32; ++button) {
    const uint32_t bit = uint32_t{1} << button;
    if (letGo & bit) {
      if (pad.silent & bit) pad.silent &= ~bit;
      else LetGo(static_cast<PadButton>(button));
    }
    if (pressed & bit) Press(static_cast<PadButton>(button), now);
  }
  RepeatLetter(now);
}

void SilencePadButtons() {
  pad.silent = pad.held;
  pad.letter = kNoLetter;
}

void ForgetPadState() { pad = PadInput{}; }
