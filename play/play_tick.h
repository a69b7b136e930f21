// The play screen's frame.
#pragma once
#include <cstdint>

// The paddle follows the input, the screen is drawn, then MovePlay.
void PlayTick();
void UpdatePaddle();
// The frame's rules after its drawing: the passes of every ball, then a
// cleared level or a lost ball.
void MovePlay();
