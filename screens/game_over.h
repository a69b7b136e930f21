#pragma once
#include <cstdint>
void GameOverTick();
void TranslateKey(int32_t virtualKey);
