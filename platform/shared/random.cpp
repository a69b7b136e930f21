/*
 * Draws pseudo-random numbers from one process-wide state that seeding replaces.
 */
#include "platform/shared/random.h"

namespace {
uint32_t state = 1;
}

void SeedRandom(uint32_t seed) { state = seed; }

int32_t Rand() {
  state = state * 214013u + 2531011u;
  // State 1 becomes 2745024, which yields 41.
  return static_cast<int32_t>((state >> 16) & 32767u);
}

uint32_t RandomState() { return state; }
