#include "play/balls.h"

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/collide.h"
#include "play/power_ups.h"

namespace {

// Balls start between the bottom of the brick field and the paddle.
constexpr int32_t kLaunchLeft = 20;
constexpr int32_t kLaunchWidth = 600;
constexpr int32_t kLaunchTop = 320;
constexpr int32_t kLaunchHeight = 120;
constexpr int32_t kLaunchDirectionRoll = 10;
constexpr int32_t kLaunchLeftwardAbove = 5;  // rolls 6 to 10 of 1 to 10 go left
constexpr double kLaunchSpeedFactor = 0.5;

constexpr int32_t kRightWall = 630;
constexpr int32_t kLeftWall = 2;
constexpr int32_t kCeiling = 2;
constexpr int32_t kFloor = 470;
constexpr int32_t kLostBallPenalty = 25;

// BallPoolClampsAt99: an overfull pool settles one short of full, so the
// newest balls take the highest slots below the last one.
constexpr int32_t kClampedBallCount = kMaxBalls - 1;

}  // namespace

void LaunchBall(int32_t slot, int32_t piercing) {
  BallPool& balls = game.balls;
  balls.active[slot] = 1;
  balls.piercing[slot] = piercing;
  balls.x[slot] = Rand() % kLaunchWidth + kLaunchLeft;
  balls.fx[slot] = balls.x[slot];
  balls.y[slot] = Rand() % kLaunchHeight + kLaunchTop;
  balls.fy[slot] = balls.y[slot];
  int32_t roll = Rand() % kLaunchDirectionRoll + 1;
  balls.vx[slot] = roll > kLaunchLeftwardAbove ? game.ballSpeed * -kLaunchSpeedFactor
                                               : game.ballSpeed * kLaunchSpeedFactor;
  balls.vy[slot] = game.ballSpeed * -kLaunchSpeedFactor;
}

void SpawnBalls(int32_t mode) {
  if (mode == kRelaunchLevelBalls) {
    // ballCount stays: after a lost life the slots up to it are simply inactive.
    for (int32_t slot = 0; slot < game.initialBallCount; ++slot) LaunchBall(slot, 0);
    for (int32_t slot = game.initialBallCount; slot < kMaxBalls; ++slot) game.balls.active[slot] = 0;
    return;
  }
  int32_t added = mode == kAddPiercingBall ? 1 : mode;
  if (added <= 0) return;
  game.ballCount += added;
  if (game.ballCount > kMaxBalls) game.ballCount = kClampedBallCount;
  int32_t first = game.ballCount - added;
  if (first < 0) first = 0;  // only a count larger than the pool could reach here
  for (int32_t slot = first; slot < game.ballCount; ++slot) LaunchBall(slot, mode == kAddPiercingBall ? 1 : 0);
}

namespace {

int32_t nesting = 0;
PassTally tally;

// One physics pass. WallContactExtraPass: a wall reversal runs a whole nested
// pass at once, so the ball that crossed is taken straight back and every
// other ball and capsule gets one extra step; each pass keeps its own slot
// index, and ballCount is read again after every slot so balls launched by a
// catch move in this pass.
//
// CornerContactComesBack: a wall turns only a ball moving toward it, and a
// ball that one move took past a side wall and the ceiling is turned at both
// at once, before the side wall's pass. As written, that pass carried the ball
// a second step past the ceiling before its ceiling test, and turning it there
// regardless of direction swung it outside the ceiling one pass deeper each
// time, for ever (until the stack ran out) or while it crept along the ceiling
// to the other wall, hundreds of passes deep. Turned at both, it comes straight
// back inside in that one pass, so every sub-step starts with it inside as
// for any other contact; contacts with one wall alone are as before.
void RunPass();

void TurnAtTheCeilingToo(BallPool& balls, int32_t slot) {
  if (balls.y[slot] < kCeiling && balls.vy[slot] < 0.0) balls.vy[slot] = -balls.vy[slot];
}

void RunNestedPass() {
  ++nesting;
  RunPass();
  --nesting;
}

void RunPass() {
  ++tally.passes;
  if (nesting > tally.deepest) tally.deepest = nesting;
  BallPool& balls = game.balls;
  for (int32_t slot = 0; slot < game.ballCount; ++slot) {
    if (balls.active[slot] != 1) continue;
    balls.fx[slot] += balls.vx[slot];
    balls.fy[slot] += balls.vy[slot];
    balls.x[slot] = static_cast<int32_t>(balls.fx[slot]);
    balls.y[slot] = static_cast<int32_t>(balls.fy[slot]);

    if (balls.x[slot] > kRightWall && balls.vx[slot] > 0.0) {
      balls.vx[slot] = -balls.vx[slot];
      TurnAtTheCeilingToo(balls, slot);
      RunNestedPass();
    }
    if (balls.x[slot] < kLeftWall && balls.vx[slot] < 0.0) {
      balls.vx[slot] = -balls.vx[slot];
      TurnAtTheCeilingToo(balls, slot);
      RunNestedPass();
    }

    // Both vertical tests see the same y, taken after any side-wall pass.
    // FloorLossCountedTwice: a ball that the nested pass of its own wall
    // contact has lost is lost again here, for another penalty.
    int32_t y = balls.y[slot];
    if (y > kFloor) {
      balls.active[slot] = 0;
      balls.piercing[slot] = 0;
      game.score -= kLostBallPenalty;
    }
    if (y < kCeiling && balls.vy[slot] < 0.0) {
      balls.vy[slot] = -balls.vy[slot];
      RunNestedPass();
    }

    // CapsulesCaughtOnlyByBalls: a lost ball goes through here too; it hits
    // nothing, but the capsule catch test at the end still runs.
    CollideBall(balls.x[slot], balls.y[slot], slot);
  }
  FallPowerUps();
}

}  // namespace

void MoveBalls() {
  TrackCatchWindow(true);
  RunPass();
  TrackCatchWindow(false);
}

void MoveBallsScanningEveryCatch() { RunPass(); }

PassTally TakePassTally() {
  const PassTally taken = tally;
  tally = PassTally{};
  return taken;
}

int32_t AllBallsLost() {
  for (int32_t slot = 0; slot < game.ballCount; ++slot) {
    if (game.balls.active[slot] == 1) return 0;
  }
  return 1;
}
