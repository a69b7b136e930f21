#include <gtest/gtest.h>

#include "platform/shared/random.h"

// Worked by hand from state = state * 214013 + 2531011 (mod 2^32), (state >> 16) & 32767.
TEST(Random, FirstDrawsFollowTheFormula) {
  SeedRandom(1);
  // 1 * 214013 + 2531011 = 2745024 = 0x0029E2C0; >> 16 = 0x29 = 41
  EXPECT_EQ(Rand(), 41);
  // 2745024 * 214013 + 2531011 mod 2^32 = 3357800067 = 0xC823_F683; >> 16 & 0x7FFF = 0x4823 = 18467
  EXPECT_EQ(Rand(), 18467);
  SeedRandom(0);
  // 0 * 214013 + 2531011 = 2531011 = 0x0026_9EC3; >> 16 = 0x26 = 38
  EXPECT_EQ(Rand(), 38);
}

TEST(Random, StateWrapsAndStaysFifteenBits) {
  SeedRandom(0xFFFFFFFFu);
  for (int i = 0; i < 10000; ++i) {
    int32_t r = Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}
