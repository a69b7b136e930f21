// The play screen's frame.
#pragma once
#include <cstdint>

void PlayTick();
void UpdatePaddle();
