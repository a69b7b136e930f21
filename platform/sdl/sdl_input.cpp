// Keys, the left button and the pointer on SDL2: SDL's key and mouse events
// handed to the platform core, keys by their place (the scancode, a USB HID
// usage) and the label the player's layout gives them (the keycode).
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_host.h"

namespace {

// A keycode below this is the key's character; above it SDL names keys that
// print nothing.
constexpr SDL_Keycode kFirstUnprintedKeycode = SDLK_SCANCODE_MASK;

uint32_t LabelOf(const SDL_Keysym& key) {
  return key.sym > 0 && key.sym < kFirstUnprintedKeycode ? static_cast<uint32_t>(key.sym) : 0;
}

}  // namespace

bool TakeSdlInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      // The event's own modifiers, not the state when the core reads it.
      const uint16_t mod = event.key.keysym.mod;
      TakeKeyDownAt(event.key.keysym.scancode, LabelOf(event.key.keysym), (mod & KMOD_SHIFT) != 0,
                    (mod & KMOD_ALT) != 0, event.key.repeat != 0);
      return true;
    }
    case SDL_KEYUP: TakeKeyUpAt(event.key.keysym.scancode); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) TakeButton(event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_MOUSEMOTION: TakePointerMotion(event.motion.x, event.motion.y); return true;
    default: return false;
  }
}
