// The real game on its SDL host, with a pad SDL itself makes (a virtual
// joystick, which exists only inside the process that makes it), driven by a
// script the real-window test writes: each line of the file named by
// $ZORPA_PAD_SCRIPT, read as it is appended, is one of
//   attach | detach | hold BUTTON | let-go BUTTON | stick X Y
// with BUTTON one of a b x y back start up down left right, X and Y from
// -32768 to 32767. Everything else is the game as its players run it.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/game_entry.h"

namespace {

struct NamedButton {
  const char* name;
  SDL_GameControllerButton button;
};
constexpr NamedButton kButtons[] = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

int padIndex = -1;  // the virtual pad's device index while attached
// Opened here as well, so the script can drive it before the game has opened it.
SDL_Joystick* pad = nullptr;

void Attach() {
  if (padIndex >= 0) return;
  SDL_VirtualJoystickDesc desc;
  std::memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // A pad of the game-controller kind, its buttons and axes in SDL's own
  // order, which SDL maps as a standard pad.
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "zorpa test pad";
  padIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (padIndex >= 0) pad = SDL_JoystickOpen(padIndex);
  if (pad == nullptr) std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
}

void Run(const std::string& line) {
  char word[16] = {}, name[16] = {};
  int x = 0, y = 0;
  if (std::sscanf(line.c_str(), "%15s", word) != 1) return;
  const std::string command = word;
  if (command == "attach") return Attach();
  if (command == "detach") {
    if (pad != nullptr) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
    pad = nullptr;
    padIndex = -1;
    return;
  }
  if (pad == nullptr) return;
  if (command == "stick" && std::sscanf(line.c_str(), "%*s %d %d", &x, &y) == 2) {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    return;
  }
  if (std::sscanf(line.c_str(), "%*s %15s", name) != 1) return;
  for (const NamedButton& button : kButtons)
    if (std::strcmp(button.name, name) == 0)
      SDL_JoystickSetVirtualButton(pad, button.button, command == "hold" ? SDL_PRESSED : SDL_RELEASED);
}

// Follows the script from the moment the game has started SDL's pads.
void FollowScript(std::string path) {
  while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::streamoff done = 0;
  std::string pending;
  for (;;) {
    std::ifstream script(path, std::ios::binary);
    script.seekg(done);
    char c;
    while (script.get(c)) {
      ++done;
      if (c != '\n') {
        pending += c;
        continue;
      }
      SDL_LockJoysticks();
      Run(pending);
      SDL_UnlockJoysticks();
      pending.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main() {
  const char* script = std::getenv("ZORPA_PAD_SCRIPT");
  if (script == nullptr) {
    std::fprintf(stderr, "virtual pad: ZORPA_PAD_SCRIPT names no script\n");
    return 2;
  }
  std::thread(FollowScript, std::string(script)).detach();
  return GameMain();
}
