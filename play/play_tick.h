// The play screen's frame.
#pragma once
#include <cstdint>

constexpr int32_t kPaddleWidth = 64;
constexpr int32_t kPaddleHeight = 16;

void PlayTick();
void UpdatePaddle();
