// A ball against the bricks and the paddle.
#pragma once
#include <cstdint>

void CollideBall(int32_t x, int32_t y, int32_t slot);
