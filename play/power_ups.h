// Falling power-up capsules.
#pragma once
#include <cstdint>

// Capsules leave the pool once their top edge passes this line.
constexpr double kCapsuleFloor = 472.0;

void SpawnPowerUp(int32_t column, double row);
// The fall step that ends every physics pass.
void FallPowerUps();
void CatchPowerUps();
// MoveBalls turns this on for the length of its pass, so catch tests that
// cannot catch anything cost nothing.
void TrackCatchWindow(bool tracking);
