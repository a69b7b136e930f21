// Placeholder until this subsystem lands.
#include "play/power_ups.h"

void SpawnPowerUp(int32_t, double) {}
void FallPowerUps() {}
void CatchPowerUps() {}
