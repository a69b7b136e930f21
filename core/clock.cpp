#include "core/clock.h"

#include "platform/platform.h"

void PollClockUntil(uint32_t start, int32_t milliseconds) {
  // The difference is taken modulo 2^32, so a wait across the clock's wrap lasts as long.
  while (true) {
    uint32_t elapsed = timeGetTime() - start;
    if (milliseconds <= 0 || elapsed >= static_cast<uint32_t>(milliseconds)) return;
  }
}
