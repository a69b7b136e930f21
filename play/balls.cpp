// Placeholder until this subsystem lands.
#include "play/balls.h"

void LaunchBall(int32_t, int32_t) {}
void SpawnBalls(int32_t) {}
void MoveBalls() {}
int32_t AllBallsLost() { return 0; } // {}
