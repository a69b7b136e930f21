// The play screen's frame.
#pragma once
#include <cstdint>

// The paddle follows the input, the skip chord is read, the screen is drawn,
// then MovePlay.
void PlayTick();
// The paddle follows the pointer and the arrow keys, and drifts with them.
void UpdatePaddle();
// Z, O, M and P held together: the next level, up to the last.
void SkipLevelOnChord();
// The frame's rules after its drawing: the passes of every ball, then a
// cleared level or a lost ball.
void MovePlay();
