// Falling power-up capsules.
#pragma once
#include <cstdint>

void SpawnPowerUp(int32_t column, double row);
void FallPowerUps();
void CatchPowerUps();
