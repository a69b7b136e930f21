// The play screen's frame.
#pragma once

void PlayTick();
void UpdatePaddle();
