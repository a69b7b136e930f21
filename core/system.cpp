#include "core/system.h"

#include "core/game_state.h"
#include "platform/platform.h"

namespace {

// Wiring, not game state: filled at start-up and never changed by play.
void (*deviceReleases[static_cast<int>(DeviceRelease::Count)])() = {};

}  // namespace

void SetDeviceRelease(DeviceRelease device, void (*release)()) { deviceReleases[static_cast<int>(device)] = release; }

void ShowError(const char* text) { MessageBoxA(game.mainWindow, text, kErrorCaption, MB_OK); }

void ReleaseDevices() {
  for (void (*release)() : deviceReleases) {
    if (release != nullptr) release();
  }
  ExitProcess(0);
}
