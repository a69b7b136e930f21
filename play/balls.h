// The ball pool: launching, the physics pass, the loss of every ball.
#pragma once
#include <cstdint>

// SpawnBalls modes besides a positive count of ordinary balls.
constexpr int32_t kRelaunchLevelBalls = 0;
constexpr int32_t kAddPiercingBall = -1;

// Launches ball slot i by the launch rule (three draws).
void LaunchBall(int32_t slot, int32_t piercing);
void SpawnBalls(int32_t mode);
void MoveBalls();
int32_t AllBallsLost();
