// The brick field and its level maps.
#pragma once
#include <cstdint>

void StartLevel();
void LoadLevelMap(int32_t level);
int32_t IsLevelCleared();
