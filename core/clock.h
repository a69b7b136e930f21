// Waits on the millisecond clock that the game polls itself.
#pragma once
#include <cstdint>

// Polls the clock until it reads `milliseconds` after `start`, ending on the
// first reading that far on; handles no messages. Start-up's pause ends here
// once its sleep has brought the clock close.
void PollClockUntil(uint32_t start, int32_t milliseconds);
