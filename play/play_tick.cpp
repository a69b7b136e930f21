// Placeholder until this subsystem lands.
#include "play/play_tick.h"

void PlayTick() {}
void UpdatePaddle() {}
