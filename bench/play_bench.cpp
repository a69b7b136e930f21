// The physics of one play frame at the top speed: 100 balls over a full field,
// 50 falling capsules, and balls at the walls so nested passes are included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/game_state.h"
#include "platform/random.h"
#include "play/balls.h"

namespace {

// Counts every allocation made while a frame's physics runs; there must be none.
bool countingAllocations = false;
size_t allocations = 0;

struct PlaySnapshot {
  int32_t bricks[kGridColumns][kGridRows];
  BallPool balls;
  PowerUp powerUps[kMaxPowerUps];
  int32_t ballCount;
};

PlaySnapshot start;

// Balls at random places and speeds over a field of three-hit bricks. The
// balls in wallSlots start one step from a wall (side, ceiling, or a corner),
// so that many nested passes run in the frame besides any the play brings.
void SetUpBusyField(int32_t wallEvery) {
  game = GameState{};
  game.speedLevel = 7;
  game.paddleX = 0;
  for (int32_t column = 0; column < kGridColumns; ++column) {
    for (int32_t row = 0; row < kGridRows; ++row) game.bricks[column][row] = 8;
  }
  game.ballCount = kMaxBalls;
  SeedRandom(7);
  BallPool& balls = game.balls;
  for (int32_t slot = 0; slot < kMaxBalls; ++slot) {
    balls.active[slot] = 1;
    balls.fx[slot] = 2.0 + Rand() % 628;
    balls.fy[slot] = 2.0 + Rand() % 460;
    balls.vx[slot] = (Rand() % 2 == 0 ? 1.0 : -1.0) * (0.4 + (Rand() % 5) * 0.4);
    balls.vy[slot] = (Rand() % 2 == 0 ? 1.0 : -1.0) * (0.4 + (Rand() % 5) * 0.4);
    if (slot % wallEvery == 0) {
      switch ((slot / wallEvery) % 4) {
        case 0: balls.fx[slot] = 629.5; balls.vx[slot] = 1.6; break;
        case 1: balls.fx[slot] = 2.5; balls.vx[slot] = -1.6; break;
        case 2: balls.fy[slot] = 2.5; balls.vy[slot] = -1.2; break;
        case 3: balls.fx[slot] = 629.5; balls.vx[slot] = 1.6; balls.fy[slot] = 2.5; balls.vy[slot] = -1.2; break;
      }
    }
    balls.x[slot] = static_cast<int32_t>(balls.fx[slot]);
    balls.y[slot] = static_cast<int32_t>(balls.fy[slot]);
  }
  for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) {
    PowerUp& capsule = game.powerUps[slot];
    capsule.active = 1;
    capsule.kind = PowerUpKind::Life;
    capsule.x = 128 + (slot % 7) * 64;  // clear of the paddle at the left
    capsule.y = 8.0 * slot;
    capsule.fallSpeed = 0.5;
  }
  std::memcpy(start.bricks, game.bricks, sizeof start.bricks);
  start.balls = game.balls;
  std::memcpy(start.powerUps, game.powerUps, sizeof start.powerUps);
  start.ballCount = game.ballCount;
}

void RestoreBusyField() {
  std::memcpy(game.bricks, start.bricks, sizeof start.bricks);
  game.balls = start.balls;
  std::memcpy(game.powerUps, start.powerUps, sizeof start.powerUps);
  game.ballCount = start.ballCount;
  game.speedLevel = 7;
}

// Every frame starts from the same field, so each iteration runs the same
// passes: state.range(0) sets how many balls start at a wall.
void BM_PlayFramePhysics(benchmark::State& state) {
  SetUpBusyField(static_cast<int32_t>(kMaxBalls / state.range(0)));
  allocations = 0;
  for (auto _ : state) {
    RestoreBusyField();
    countingAllocations = true;
    for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBalls();
    countingAllocations = false;
    benchmark::DoNotOptimize(game.score);
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the physics allocated memory");
}
// Four balls at walls is a busy frame of play; twenty at once is a storm.
BENCHMARK(BM_PlayFramePhysics)
    ->ArgName("wallBalls")
    ->Arg(4)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// Only the counting changes; the library's delete frees what malloc gave.
void* operator new(size_t size) {
  if (countingAllocations) ++allocations;
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
