// The ball pool: launching, the physics pass, the loss of every ball.
#pragma once
#include <cstdint>

// SpawnBalls modes besides a positive count of ordinary balls.
constexpr int32_t kRelaunchLevelBalls = 0;
constexpr int32_t kAddPiercingBall = -1;

// Launches ball slot i by the launch rule (three draws).
void LaunchBall(int32_t slot, int32_t piercing);
void SpawnBalls(int32_t mode);
// One physics pass over every ball, nested passes included, then the fall step.
void MoveBalls();
// The same pass with every catch test scanning the whole capsule pool, as the
// rules describe it: the reference MoveBalls is held to.
void MoveBallsScanningEveryCatch();

// For measuring: the passes run since the last call (nested ones included)
// and the deepest nesting among them, a pass run inside a top-level one being
// 1 deep.
struct PassTally {
  int32_t passes = 0;
  int32_t deepest = 0;
};
PassTally TakePassTally();
int32_t AllBallsLost();
