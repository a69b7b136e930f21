#include "play/power_ups.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/balls.h"
#include "sound/sound.h"

namespace {

constexpr int32_t kKindRoll = 20;
constexpr int32_t kSpawnPoints = 2;
constexpr int32_t kCatchPoints = 10;
constexpr int32_t kBallsPlus2Count = 2;
constexpr int32_t kBallsPlus5Count = 5;
constexpr double kFastestBackdrop = 5.0;
constexpr double kSlowestBackdrop = 1.0;
constexpr double kBackdropStep = 1.0;

struct CapsuleKind {
  PowerUpKind kind;
  int32_t lastRoll;  // of 1 to 20: the rolls run up to this one
  const char* label;
  double fallSpeed;  // pixels per physics pass
};

constexpr CapsuleKind kCapsuleKinds[] = {
    {PowerUpKind::BallsPlus2, 6, "BALLS+2", 0.5}, {PowerUpKind::BallsPlus5, 9, "BALLS+5", 1.5},
    {PowerUpKind::Faster, 15, "FASTER", 1.0},     {PowerUpKind::Slower, 17, "SLOWER", 0.5},
    {PowerUpKind::DBall, 19, "DBALL", 2.0},       {PowerUpKind::Life, 20, "LIFE", 1.25},
};

const CapsuleKind& PickCapsuleKind(int32_t roll) {
  for (const CapsuleKind& entry : kCapsuleKinds) {
    if (roll <= entry.lastRoll) return entry;
  }
  return kCapsuleKinds[0];  // unreachable: the rolls run 1 to 20
}

void ApplyCapsule(PowerUpKind kind) {
  switch (kind) {
    case PowerUpKind::BallsPlus2: SpawnBalls(kBallsPlus2Count); break;
    case PowerUpKind::BallsPlus5: SpawnBalls(kBallsPlus5Count); break;
    case PowerUpKind::Faster:
      // The pass count and the backdrop rate are clamped each on its own.
      game.speedLevel += 1;
      if (game.speedLevel > kFastestSpeedLevel) game.speedLevel = kFastestSpeedLevel;
      game.backdropSpeed += kBackdropStep;
      if (game.backdropSpeed > kFastestBackdrop) game.backdropSpeed = kFastestBackdrop;
      break;
    case PowerUpKind::Slower:
      game.speedLevel -= 1;
      if (game.speedLevel < kSlowestSpeedLevel) game.speedLevel = kSlowestSpeedLevel;
      game.backdropSpeed -= kBackdropStep;
      if (game.backdropSpeed < kSlowestBackdrop) game.backdropSpeed = kSlowestBackdrop;
      break;
    case PowerUpKind::DBall: SpawnBalls(kAddPiercingBall); break;
    case PowerUpKind::Life: game.lives += 1; break;
    case PowerUpKind::None: break;
  }
}

// A capsule touches the paddle when either of its edges lies within the
// paddle's closed span on each axis; since the capsule is no larger than the
// paddle, that is the same as its left (top) edge lying within the span widened
// by one capsule to the left (above). The sums involved are exact in doubles,
// so the edges of the window are the same ones.
struct CatchWindow {
  int32_t lowestX = game.paddleX - game.brickWidth;
  int32_t highestX = game.paddleX + kPaddleWidth;
  double lowestY = game.paddleY - static_cast<double>(game.brickHeight);
  double highestY = game.paddleY + kPaddleHeight;

  bool Holds(const PowerUp& capsule) const {
    return (capsule.x >= lowestX) & (capsule.x <= highestX) & (capsule.y >= lowestY) & (capsule.y <= highestY) &
           (capsule.active == 1);
  }
};

// The catch test runs once per ball in every pass, yet almost always finds
// nothing. While MoveBalls runs, capsules are moved, made and taken only by the
// fall step, SpawnPowerUp and CatchPowerUps, and the paddle stands still, so
// these three keep track of whether any capsule lies in the window and a test
// that cannot catch anything returns at once. Outside MoveBalls every test scans.
bool trackingWindow = false;
bool windowOccupied = false;

bool AnyCapsuleInWindow() {
  const CatchWindow window;
  bool any = false;
  for (const PowerUp& capsule : game.powerUps) any |= window.Holds(capsule);
  return any;
}

}  // namespace

// A full pool creates nothing, draws nothing and gives no points.
void SpawnPowerUp(int32_t column, double row) {
  for (PowerUp& capsule : game.powerUps) {
    if (capsule.active != 0) continue;
    const CapsuleKind& entry = PickCapsuleKind(Rand() % kKindRoll + 1);
    capsule.active = 1;
    capsule.x = game.brickWidth * column;
    capsule.y = game.brickHeight * row;
    capsule.kind = entry.kind;
    game.score += kSpawnPoints;
    capsule.fallSpeed = entry.fallSpeed;
    std::strncpy(capsule.label, entry.label, kPowerUpLabelSize - 1);
    capsule.label[kPowerUpLabelSize - 1] = '\0';
    if (CatchWindow{}.Holds(capsule)) windowOccupied = true;
    return;
  }
}

void TrackCatchWindow(bool tracking) {
  trackingWindow = tracking;
  if (tracking) windowOccupied = AnyCapsuleInWindow();
}

void FallPowerUps() {
  // Only a falling capsule can lie in the window, so the fall looks for one
  // as it goes instead of scanning the pool again.
  const CatchWindow window;
  bool inWindow = false;
  for (PowerUp& capsule : game.powerUps) {
    if (capsule.active != 1) continue;
    capsule.y += capsule.fallSpeed;
    if (capsule.y > kCapsuleFloor) capsule.active = 0;
    inWindow |= window.Holds(capsule);
  }
  if (trackingWindow) windowOccupied = inWindow;
}

void CatchPowerUps() {
  if (trackingWindow && !windowOccupied) return;
  const CatchWindow window;
  for (PowerUp& capsule : game.powerUps) {
    if (!window.Holds(capsule)) continue;
    PlayEffect(EffectSlot::PowerUp);
    ApplyCapsule(capsule.kind);
    game.score += kCatchPoints;
    capsule.active = 0;
  }
  // Every capsule in the window has just been caught; the effects make none.
  windowOccupied = false;
}
