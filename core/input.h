// Input services built on the platform's polling calls.
#pragma once
#include <cstdint>

// A key or button counts as down when bit 15 of its state is set; there is no
// edge detection, so a held key is down in every frame.
bool IsKeyDown(int virtualKey);

// Start-up drains the key state twice: kFlushPasses passes, each reading every
// key once and followed by a pause of kFlushPassMs; after the last pause,
// DiscardKeyPresses.
constexpr uint32_t kFlushPassMs = 500;
constexpr int kFlushPasses = 2;
void ReadEveryKeyOnce();
