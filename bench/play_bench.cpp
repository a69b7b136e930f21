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

void SetUpBusyField() {
  game = GameState{};
  game.speedLevel = 7;
  game.paddleX = 0;
  for (int32_t column = 0; column < kGridColumns; ++column) {
    for (int32_t row = 0; row < kGridRows; ++row) game.bricks[column][row] = 8;  // three hits each
  }
  game.ballCount = kMaxBalls;
  SeedRandom(7);
  for (int32_t slot = 0; slot < kMaxBalls; ++slot) {
    BallPool& balls = game.balls;
    balls.active[slot] = 1;
    balls.fx[slot] = 2.0 + Rand() % 628;
    balls.fy[slot] = 2.0 + Rand() % 460;
    balls.vx[slot] = (Rand() % 2 == 0 ? 1.0 : -1.0) * (0.4 + (Rand() % 5) * 0.4);
    balls.vy[slot] = (Rand() % 2 == 0 ? 1.0 : -1.0) * (0.4 + (Rand() % 5) * 0.4);
    // Every tenth ball is one step from a side wall or the ceiling.
    if (slot % 10 == 0) {
      balls.fx[slot] = slot % 20 == 0 ? 629.5 : 2.5;
      balls.vx[slot] = slot % 20 == 0 ? 1.6 : -1.6;
    } else if (slot % 10 == 5) {
      balls.fy[slot] = 2.5;
      balls.vy[slot] = -1.2;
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

void BM_PlayFramePhysics(benchmark::State& state) {
  SetUpBusyField();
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
BENCHMARK(BM_PlayFramePhysics)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

void* operator new(size_t size) {
  if (countingAllocations) ++allocations;
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
