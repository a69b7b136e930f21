// Keys, the left button and the pointer on SDL2: SDL's key and mouse events
// as the virtual keys and window points the platform core takes.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Turns SDL's key, button and motion events into calls on the platform core. PrepareSdlKeys fills
// a table indexed by scancode, and TakeSdlInputEvent looks up key presses and releases in it, so
// the table must be filled before events are polled; HostOpenWindow does that before it makes the
// window. The returned bool tells HostPollEvents whether to go on to its own switch.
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

// An entry left at 0 is a key without a mapping; its presses and releases still go to the core, as
// key 0.
int virtualKeyOf[SDL_NUM_SCANCODES] = {};

}  // namespace

void PrepareSdlKeys() {
  for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; ++scancode)
    virtualKeyOf[scancode] = 'A' + (scancode - SDL_SCANCODE_A);
  // SDL orders the digit row 1..9, 0.
  for (int digit = 1; digit <= 9; ++digit) virtualKeyOf[SDL_SCANCODE_1 + digit - 1] = '0' + digit;
  virtualKeyOf[SDL_SCANCODE_0] = '0';
  // The keypad also runs 1..9, 0: KP_7 is KP_1 + 6 and gets VK_NUMPAD0 + 7.
  for (int digit = 1; digit <= 9; ++digit) virtualKeyOf[SDL_SCANCODE_KP_1 + digit - 1] = VK_NUMPAD0 + digit;
  virtualKeyOf[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  // The run must end at F12: SDL's F13 does not follow it, so a longer loop would overwrite other
  // keys' entries.
  for (int f = 0; f < 12; ++f) virtualKeyOf[SDL_SCANCODE_F1 + f] = VK_F1 + f;
  for (const KeyMapping& mapping : kKeyMappings) virtualKeyOf[mapping.scancode] = mapping.virtualKey;
}

bool TakeSdlInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      // The event's own modifiers, not the state when the core reads it.
      const uint16_t mod = event.key.keysym.mod;
      // A held key comes as further key-downs, passed on with the repeat flag set rather than
      // dropped.
      TakeKeyDown(virtualKeyOf[event.key.keysym.scancode], (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0,
                  event.key.repeat != 0);
      return true;
    }
    case SDL_KEYUP: TakeKeyUp(virtualKeyOf[event.key.keysym.scancode]); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Other buttons are swallowed: the core hears nothing, yet the event counts as taken.
      if (event.button.button == SDL_BUTTON_LEFT) TakeButton(event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    // Window coordinates, not yet mapped to the frame.
    case SDL_MOUSEMOTION: TakePointerMotion(event.motion.x, event.motion.y); return true;
    default: return false;
  }
}
