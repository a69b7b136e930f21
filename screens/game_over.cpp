// Placeholder until this subsystem lands.
#include "screens/game_over.h"

void GameOverTick() {}
void TranslateKey(int32_t) {}
