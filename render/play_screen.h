// One frame of the play screen.
#pragma once
#include <cstdint>

void DrawPlayScreen();
void DrawBrick(int32_t strip, int32_t x, int32_t y);
void DrawBall(int32_t slot);
void DrawPaddle();
void DrawPowerUps();
