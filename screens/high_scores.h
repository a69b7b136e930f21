#pragma once
#include <cstdint>
void InsertHighScore(const char* name, int32_t place);
void HighScoresTick();
