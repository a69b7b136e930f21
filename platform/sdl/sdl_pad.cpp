// Gamepads on SDL2: its game-controller API, whose own mapping database names
// the buttons of known pads by their place on a standard pad, read once a
// poll and handed to the platform core. Pads plugged in or out while the game
// runs are opened and closed as SDL reports them.
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

// Room for more pads than anyone plays with at once; a further one is not opened.
constexpr int kMaxPads = 8;
constexpr float kAxisFull = 32767.0f;

struct ButtonMapping {
  SDL_GameControllerButton sdl;
  PadButton pad;
};
constexpr ButtonMapping kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kPadY},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
};

struct Pads {
  bool available = false;
  SDL_GameController* open[kMaxPads] = {};
};

Pads pads;

void OpenPad(int deviceIndex) {
  for (SDL_GameController*& slot : pads.open) {
    if (slot != nullptr) continue;
    slot = SDL_GameControllerOpen(deviceIndex);
    return;
  }
}

void ClosePad(SDL_JoystickID instance) {
  for (SDL_GameController*& slot : pads.open) {
    if (slot == nullptr || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) != instance) continue;
    SDL_GameControllerClose(slot);
    slot = nullptr;
  }
}

PadState ReadPad(SDL_GameController* controller) {
  PadState state;
  for (const ButtonMapping& mapping : kButtons)
    if (SDL_GameControllerGetButton(controller, mapping.sdl)) state.buttons |= uint32_t{1} << mapping.pad;
  state.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) / kAxisFull;
  state.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY) / kAxisFull;
  return state;
}

}  // namespace

void OpenSdlPads() {
  // No pad subsystem (no joystick support on this system) is a machine with no pad.
  QuietSdlLibraries();
  pads.available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool TakeSdlPadEvent(const SDL_Event& event) {
  switch (event.type) {
    // Pads already plugged in when the subsystem starts are reported as added too.
    case SDL_CONTROLLERDEVICEADDED: OpenPad(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: ClosePad(event.cdevice.which); return true;
    default: return false;
  }
}

void ReadSdlPads() {
  if (!pads.available) return;
  PadState merged;
  for (SDL_GameController* controller : pads.open)
    if (controller != nullptr) merged = MergePads(merged, ReadPad(controller));
  TakePadState(merged);
}
