#include "bench/typical_play.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/shared/random.h"
#include "play/balls.h"
#include "play/level.h"

namespace {

constexpr int32_t kBusiestLevel = 29;
constexpr int32_t kWarmUpFrames = 100;
constexpr int32_t kFramesBetweenSnapshots = 25;
constexpr size_t kSnapshots = 32;

}  // namespace

void RunPhysicsFrame() {
  for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBalls();
}

// Lost balls come back by the launch rule and the paddle goes under the lowest
// falling ball, so the field wears down, capsules fall and balls meet walls as
// often as in real play.
const std::vector<PlaySnapshot>& TypicalPlayFrames() {
  static std::vector<PlaySnapshot> frames;
  if (!frames.empty()) return frames;
  if (chdir(ZORPA_RUN_DIR) != 0) std::abort();
  game = GameState{};
  SeedRandom(7);
  game.level = kBusiestLevel;
  StartLevel();
  SpawnBalls(kRelaunchLevelBalls);
  SpawnBalls(kMaxBalls - game.ballCount);
  for (int32_t frame = 0; frames.size() < kSnapshots; ++frame) {
    game.speedLevel = kTopSpeed;
    if (frame >= kWarmUpFrames && frame % kFramesBetweenSnapshots == 0) frames.push_back({game, RandomState()});
    int32_t lowest = -1;
    for (int32_t slot = 0; slot < game.ballCount; ++slot) {
      if (game.balls.active[slot] == 1 && game.balls.vy[slot] > 0.0 &&
          (lowest < 0 || game.balls.y[slot] > game.balls.y[lowest])) {
        lowest = slot;
      }
    }
    if (lowest >= 0) game.paddleX = std::clamp(game.balls.x[lowest] - 28, 0, kScreenWidth - kPaddleWidth);
    RunPhysicsFrame();
    game.ballCount = kMaxBalls;
    for (int32_t slot = 0; slot < kMaxBalls; ++slot) {
      if (game.balls.active[slot] != 1) LaunchBall(slot, 0);
    }
    if (IsLevelCleared() == 1) LoadLevelMap(kBusiestLevel);
  }
  return frames;
}

void RestorePlay(const PlaySnapshot& snapshot) {
  game = snapshot.state;
  SeedRandom(snapshot.draws);
}
