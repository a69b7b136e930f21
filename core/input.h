// Input and clock services built on the platform's polling calls.
#pragma once
#include <cstdint>

// Drains the key state: two passes over every key, half a second each.
void FlushInput();
// Busy-waits on the millisecond clock; handles no messages.
void WaitMilliseconds(int32_t milliseconds);
