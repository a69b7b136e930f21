// Placeholder until this subsystem lands.
#include "screens/high_scores.h"

void InsertHighScore(const char*, int32_t) {}
void HighScoresTick() {}
