// The error box and the quit operation, for every subsystem. The service knows
// none of them: each subsystem that owns a device hands over its release when
// it brings the device up, and quitting runs those releases in a fixed order.
#pragma once

constexpr const char* kErrorCaption = "Error";

// In the order quitting releases them: the display mode and the display's
// surfaces first, then the sound device.
enum class DeviceRelease { Display, Sound, Count };

// Called by InitDirectDraw and InitDirectSound. A second call for the same
// device replaces the first, so bringing a device up again is harmless.
void SetDeviceRelease(DeviceRelease device, void (*release)());

// A modal box owned by the main window, caption "Error", one OK button;
// returns when the player has dismissed it.
void ShowError(const char* text);
// Releases every device handed over, in DeviceRelease order, and ends the
// process with exit value 0. No frame runs and no message is handled after it.
[[noreturn]] void ReleaseDevices();
