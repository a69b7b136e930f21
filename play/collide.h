// A ball against the bricks and the paddle.
#pragma once
#include <cstdint>

// The ball's left edge may run this far right of the paddle's left edge and
// still bounce: up to 5 pixels past the paddle's last column.
constexpr int32_t kPaddleCatchReach = 68;
// The bottom probe must lie within the paddle's top 5 pixel rows.
constexpr int32_t kPaddleCatchDepth = 4;

void CollideBall(int32_t x, int32_t y, int32_t slot);
