// The physics of one play frame at the top speed (seven passes), on a real
// level with 100 balls, at the speeds a ball can have. Each case times
// MoveBalls against the same frame with every capsule catch test scanning the
// whole pool, in turn and from the same states, so the ratio comes from one
// stretch of machine time. Sound is left out: its cost is the mixer's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/typical_play.h"
#include "core/game_state.h"
#include "play/balls.h"

namespace {

// Counts every allocation made while a frame's physics runs; there must be none.
bool countingAllocations = false;
size_t allocations = 0;

// Every velocity a ball is given (across, down), before walls and bricks
// reverse either part: the launch and the paddle zones.
constexpr double kRuleSpeeds[][2] = {{1.0, -1.0}, {1.6, -0.4}, {1.2, -0.8}, {0.8, -1.2},
                                     {0.4, -1.6}, {0.2, -1.8}, {0.0, -2.0}};
constexpr int32_t kRuleSpeedCount = sizeof kRuleSpeeds / sizeof kRuleSpeeds[0];

enum class Wall { Right, Left, Ceiling, Corner };

// The ball one step from the wall, moving into it at one of those speeds.
void SendToWall(int32_t slot, Wall wall, int32_t pick) {
  BallPool& balls = game.balls;
  const double* speed = kRuleSpeeds[pick % kRuleSpeedCount];
  // Only speeds with some pull toward the wall reach it.
  if (wall != Wall::Ceiling && speed[0] == 0.0) speed = kRuleSpeeds[0];
  const double across = speed[0];
  const double down = speed[1];
  balls.active[slot] = 1;
  switch (wall) {
    case Wall::Right:
      balls.fx[slot] = 631.0 - across * 0.5;
      balls.vx[slot] = across;
      break;
    case Wall::Left:
      balls.fx[slot] = 2.0 + across * 0.5;
      balls.vx[slot] = -across;
      break;
    case Wall::Ceiling:
      balls.fy[slot] = 2.0 - down * 0.5;
      balls.vy[slot] = down;
      break;
    case Wall::Corner:
      balls.fx[slot] = 631.0 - across * 0.5;
      balls.fy[slot] = 2.0 - down * 0.5;
      balls.vx[slot] = across;
      balls.vy[slot] = down;
      break;
  }
  balls.x[slot] = static_cast<int32_t>(balls.fx[slot]);
  balls.y[slot] = static_cast<int32_t>(balls.fy[slot]);
}

enum Case { kTypical, kTwentyAtWalls, kAllAtWalls, kAllInCorner, kCatchHeavy };

// The typical frames, each changed as the case asks.
const std::vector<PlaySnapshot>& CaseFrames(Case which) {
  static std::vector<PlaySnapshot> frames[kCatchHeavy + 1];
  std::vector<PlaySnapshot>& made = frames[which];
  if (!made.empty()) return made;
  for (const PlaySnapshot& typical : TypicalPlayFrames()) {
    game = typical.state;
    switch (which) {
      case kTypical: break;
      case kTwentyAtWalls:
      case kAllAtWalls: {
        const int32_t every = which == kTwentyAtWalls ? kMaxBalls / 20 : 1;
        for (int32_t slot = 0; slot < kMaxBalls; slot += every) {
          SendToWall(slot, static_cast<Wall>(slot / every % 3), slot);
        }
        break;
      }
      case kAllInCorner:
        for (int32_t slot = 0; slot < kMaxBalls; ++slot) SendToWall(slot, Wall::Corner, slot);
        break;
      case kCatchHeavy:
        for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) {
          PowerUp& capsule = game.powerUps[slot];
          capsule.active = 1;
          capsule.kind = static_cast<PowerUpKind>(1 + slot % 6);
          capsule.fallSpeed = 0.5;
          capsule.x = game.paddleX - kBrickWidth + (slot * 7) % (kBrickWidth + kPaddleWidth + 1);
          capsule.y = game.paddleY - kBrickHeight + (slot % 33);
        }
        break;
    }
    made.push_back({game, typical.draws});
  }
  return made;
}

void BM_PlayFramePhysics(benchmark::State& state, Case which) {
  const std::vector<PlaySnapshot>& frames = CaseFrames(which);
  using Clock = std::chrono::steady_clock;
  Clock::duration skipping{};
  Clock::duration scanning{};
  int64_t runs = 0;
  int64_t passes = 0;
  int32_t deepest = 0;
  allocations = 0;
  size_t next = 0;
  for (auto _ : state) {
    const PlaySnapshot& frame = frames[next];
    next = (next + 1) % frames.size();

    RestorePlay(frame);
    TakePassTally();
    countingAllocations = true;
    const Clock::time_point start = Clock::now();
    RunPhysicsFrame();
    skipping += Clock::now() - start;
    countingAllocations = false;
    const PassTally tally = TakePassTally();
    passes += tally.passes;
    deepest = std::max(deepest, tally.deepest);

    RestorePlay(frame);
    const Clock::time_point again = Clock::now();
    for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBallsScanningEveryCatch();
    scanning += Clock::now() - again;
    ++runs;
    benchmark::DoNotOptimize(game.score);
  }
  const double ms = std::chrono::duration<double, std::milli>(skipping).count() / static_cast<double>(runs);
  const double scanMs = std::chrono::duration<double, std::milli>(scanning).count() / static_cast<double>(runs);
  state.counters["ms"] = ms;
  state.counters["full_scan_ms"] = scanMs;
  state.counters["vs_full_scan"] = ms / scanMs;
  state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(runs);
  state.counters["deepest"] = static_cast<double>(deepest);
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the physics allocated memory");
}
BENCHMARK_CAPTURE(BM_PlayFramePhysics, typical, kTypical)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_PlayFramePhysics, twentyAtWalls, kTwentyAtWalls)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_PlayFramePhysics, allAtWalls, kAllAtWalls)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_PlayFramePhysics, allInCorner, kAllInCorner)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_PlayFramePhysics, catchHeavy, kCatchHeavy)->MinTime(0.5);

}  // namespace

// Only the counting changes; the library's delete frees what malloc gave.
void* operator new(size_t size) {
  if (countingAllocations) ++allocations;
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
