#include "play/play_tick.h"

#include "core/game_state.h"
#include "core/input.h"
#include "platform/platform.h"
#include "play/balls.h"
#include "play/level.h"
#include "render/play_screen.h"

namespace {

constexpr int32_t kPaddleMaxX = kScreenWidth - kPaddleWidth;
constexpr int32_t kArrowStep = 8;
constexpr double kDriftStep = 1.0;
constexpr double kMaxDrift = 10.0;
// Letter keys report their upper-case character as the key code.
constexpr int kSkipChord[] = {'Z', 'O', 'M', 'P'};

void DriftRight() {
  game.paddleDrift += kDriftStep;
  if (game.paddleDrift > kMaxDrift) game.paddleDrift = kMaxDrift;
}

void DriftLeft() {
  game.paddleDrift -= kDriftStep;
  if (game.paddleDrift < -kMaxDrift) game.paddleDrift = -kMaxDrift;
}

// The next level, its balls launched by the caller's rule: a cleared level
// and the skip chord go on the same way.
void StartNextLevel() {
  game.level += 1;
  StartLevel();
  SpawnBalls(kRelaunchLevelBalls);
}

// Read in chord order and stop at the first key that is up.
bool IsSkipChordDown() {
  for (int key : kSkipChord) {
    if (!IsKeyDown(key)) return false;
  }
  return true;
}

}  // namespace

void UpdatePaddle() {
  Point cursor;
  GetCursorPos(&cursor);
  int32_t previousX = game.paddleX;
  game.paddleX = cursor.x;
  if (cursor.x > previousX) {
    DriftRight();
  } else if (cursor.x < previousX) {
    DriftLeft();
  }

  // The arrows carry the pointer along, so the next frame's mouse reading
  // starts where the keys left the paddle. Left wins when both are held.
  if (IsKeyDown(VK_LEFT)) {
    game.paddleX -= kArrowStep;
    SetCursorPos(game.paddleX, cursor.y);
    DriftLeft();
  } else if (IsKeyDown(VK_RIGHT)) {
    game.paddleX += kArrowStep;
    SetCursorPos(game.paddleX, cursor.y);
    DriftRight();
  }

  if (game.paddleX > kPaddleMaxX) {
    game.paddleX = kPaddleMaxX;
  } else if (game.paddleX < 0) {
    game.paddleX = 0;
  }
}

// ChordSkipsOneLevelPerFrame: held down, the chord skips one level per frame,
// up to the last map.
void SkipLevelOnChord() {
  if (IsSkipChordDown() && game.level < kLastLevel) StartNextLevel();
}

void PlayTick() {
  UpdatePaddle();
  SkipLevelOnChord();
  // DrawBeforeMove: drawn before the physics, so the frame shows what the last
  // frame's passes left.
  DrawPlayScreen();
  MovePlay();
}

void MovePlay() {
  // speedLevel is read before every pass, so a speed capsule caught now
  // changes this frame's pass count.
  for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBalls();

  // A cleared level comes first, so clearing it with the last ball costs no life.
  if (IsLevelCleared() == 1) StartNextLevel();
  if (AllBallsLost() == 1) {
    game.lives -= 1;
    if (game.lives < 0) {
      game.screen = Screen::GameOver;
      return;
    }
    SpawnBalls(kRelaunchLevelBalls);
  }
}
