// Input and clock services built on the platform's polling calls.
#pragma once
#include <cstdint>

// A key or button counts as down when bit 15 of its state is set; there is no
// edge detection, so a held key is down in every frame.
bool IsKeyDown(int virtualKey);

// Drains the key state: two passes over every key, half a second each.
void FlushInput();
// FlushInput in the steps a driven start-up takes: each pass reads every key
// once and is followed by a pause of kFlushPassMs; after the last pause,
// DiscardKeyPresses.
constexpr uint32_t kFlushPassMs = 500;
constexpr int kFlushPasses = 2;
void ReadEveryKeyOnce();

// Waits on the millisecond clock, ending on the first reading that far on;
// handles no messages.
void WaitMilliseconds(int32_t milliseconds);
// Its last part: polls the clock until it reads `milliseconds` after `start`.
void PollClockUntil(uint32_t start, int32_t milliseconds);
