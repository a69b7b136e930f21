#include "play/collide.h"

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/balls.h"
#include "play/level.h"
#include "play/power_ups.h"
#include "sound/sound.h"

namespace {

constexpr int32_t kPointsPerCode = 5;
constexpr int32_t kPaddlePoints = 5;
// One hit in twelve drops a capsule.
constexpr int32_t kCapsuleChance = 12;
constexpr int32_t kCapsuleDraw = 6;

// Probes sit one pixel outside the ball at the middle of each side.
constexpr int32_t kProbeMiddle = kBallSize / 2;
constexpr int32_t kProbeOutside = 1;

struct Deflection {
  int32_t lastOffset;  // highest ball-x minus paddle-x of this zone
  double vxFactor;
  double vyFactor;
};

// Ball-x minus paddle-x picks the zone; the factors scale ballSpeed.
// PaddleRightOverhang: the outer zones differ in width because the window
// reaches past the paddle on the right.
constexpr Deflection kDeflections[] = {
    {2, -0.8, -0.2},
    {10, -0.6, -0.4},
    {18, -0.4, -0.6},
    {26, -0.2, -0.8},
    {27, -0.1, -0.9},
    {28, 0.0, -1.0},
    {29, 0.1, -0.9},
    {37, 0.2, -0.8},
    {45, 0.4, -0.6},
    {53, 0.6, -0.4},
    {kPaddleCatchReach, 0.8, -0.2},
};

// The cell of a probe coordinate. The brick size is fixed (game_state.h), and
// a division by a constant is a shift, where a division by the field would be
// among the slowest steps of the pass.
int32_t BrickColumnAt(int32_t x) { return x / kBrickWidth; }
int32_t BrickRowAt(int32_t y) { return y / kBrickHeight; }

// Out of line: the probe tests below run four times per ball per pass and
// almost never hit, and they are cheapest inlined without this body.
[[gnu::noinline]] void HitBrick(int32_t column, int32_t row) {
  int32_t code = game.bricks[column][row];
  game.score += code * kPointsPerCode;
  PlayEffect(code < kThreeHitBrick ? static_cast<EffectSlot>(code) : EffectSlot::Brick7);
  if (Rand() % kCapsuleChance == kCapsuleDraw) SpawnPowerUp(column, static_cast<double>(row));
  if (code == kThreeHitBrick) {
    game.bricks[column][row] = kTwoHitBrick;
  } else if (code == kTwoHitBrick) {
    game.bricks[column][row] = kLastHitBrick;
  } else {
    game.bricks[column][row] = kNoBrick;
  }
}

// Hits the cell when it holds a brick now; a cell outside the field holds none.
// Division truncates toward zero, so a probe one pixel left of or above the
// screen still lies in column 0 or row 0, as the cell-by-cell visit has it.
inline bool HitCellAt(int32_t column, int32_t row) {
  if (column < 0 || column >= game.gridColumns || row < 0 || row >= game.gridRows) return false;
  if (!IsBrickCode(game.bricks[column][row])) return false;
  HitBrick(column, row);
  return true;
}

// The two probes of a pass share a column (or a row) and the lower index comes
// first in storage order; when both fall in one cell it is hit only once.
bool HitProbePair(int32_t column1, int32_t row1, int32_t column2, int32_t row2) {
  bool hit = HitCellAt(column1, row1);
  if ((column2 != column1 || row2 != row1) && HitCellAt(column2, row2)) hit = true;
  return hit;
}

void BounceOffPaddle(int32_t x, int32_t slot) {
  PlayEffect(EffectSlot::Paddle);
  game.score += kPaddlePoints;
  int32_t offset = x - game.paddleX;
  for (const Deflection& zone : kDeflections) {
    if (offset <= zone.lastOffset) {
      game.balls.vx[slot] = zone.vxFactor * game.ballSpeed;
      game.balls.vy[slot] = zone.vyFactor * game.ballSpeed;
      return;
    }
  }
}

}  // namespace

void CollideBall(int32_t x, int32_t y, int32_t slot) {
  // Vertical pass: the top and bottom probes, upper cell first.
  int32_t probeColumn = BrickColumnAt(x + kProbeMiddle);
  int32_t topRow = BrickRowAt(y - kProbeOutside);
  int32_t bottomRow = BrickRowAt(y + kBallSize);
  bool verticalHit = HitProbePair(probeColumn, topRow, probeColumn, bottomRow);

  // Horizontal pass, on the field as the vertical pass left it: a tough brick
  // hit above may be hit again here.
  int32_t probeRow = BrickRowAt(y + kProbeMiddle);
  int32_t leftColumn = BrickColumnAt(x - kProbeOutside);
  int32_t rightColumn = BrickColumnAt(x + kBallSize);
  bool horizontalHit = HitProbePair(leftColumn, probeRow, rightColumn, probeRow);

  // Each component turns at most once, however many cells were hit.
  if (game.balls.piercing[slot] != 1) {
    if (horizontalHit) game.balls.vx[slot] = -game.balls.vx[slot];
    if (verticalHit) game.balls.vy[slot] = -game.balls.vy[slot];
  }

  // Only a falling ball meets the paddle, so a ball just sent up cannot bounce twice.
  if (game.balls.vy[slot] > 0.0 && x >= game.paddleX && x <= game.paddleX + kPaddleCatchReach &&
      y + kBallSize >= game.paddleY && y + kBallSize <= game.paddleY + kPaddleCatchDepth) {
    BounceOffPaddle(x, slot);
  }

  // CapsulesCaughtOnlyByBalls: the catch runs here and nowhere else.
  CatchPowerUps();
}
