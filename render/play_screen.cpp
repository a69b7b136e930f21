// Placeholder until this subsystem lands.
#include "render/play_screen.h"

void DrawPlayScreen() {}
void DrawBrick(int32_t, int32_t, int32_t) {}
void DrawBall(int32_t) {}
void DrawPaddle() {}
void DrawPowerUps() {}
