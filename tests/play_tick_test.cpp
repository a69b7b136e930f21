/*
 * Drives the game's rules one tick at a time, with the headless platform standing in for screen,
 * keys and pointer. Tests write level maps, set fields of the shared `game` state, call the play,
 * paddle or level-skip step directly, then read the same state back. Expected scores, drifts and
 * positions are exact values, so a change in the order of steps inside a tick shows up here. The
 * last test runs the main loop from level 1 to game over instead of calling single steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/random.h"
#include "platform/shared/surface.h"
#include "play/balls.h"
#include "play/level.h"
#include "play/play_tick.h"
#include "render/display.h"
#include "tests/play_fixture.h"

namespace {

class PlayTickRules : public PlayFixture {
 protected:
  // The base set-up runs first so these values land on top of it. No ball is active and no brick
  // is placed, so a test that adds neither starts with a cleared level and a lost ball at once.
  void SetUp() override {
    PlayFixture::SetUp();
    game.screen = Screen::Play;
    game.ballCount = 7;
    game.initialBallCount = 7;
    // Tests that drop a capsule at `game.paddleX` rely on the paddle still being there when the
    // tick moves it.
    HeadlessSetPointer(game.paddleX, 240);  // the paddle stays put
  }
};

class Paddle : public PlayFixture {};

// Adds up the 0 or 1 flags of the first `ballCount` slots; slots beyond that are not looked at.
int32_t ActiveBalls() {
  int32_t count = 0;
  for (int32_t slot = 0; slot < game.ballCount; ++slot) count += game.balls.active[slot];
  return count;
}

TEST_F(PlayTickRules, ClearedLevelComesBeforeTheLostBall) {
  // Level 3 needs a map of its own, as clearing level 2 loads it. The bonus is ten times the level
  // reached: 10 * 3 = 30. The balls launched with it keep the tick from also taking a life.
  WriteMap(3, "1");
  game.level = 2;
  game.score = 0;
  PlayTick();  // no brick and no ball left
  EXPECT_EQ(game.level, 3);
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(game.score, 30);
  EXPECT_EQ(ActiveBalls(), 7);
  EXPECT_EQ(game.screen, Screen::Play);
}

TEST_F(PlayTickRules, ThreeLivesGiveFourLaunches) {
  // One brick keeps the level from counting as cleared, so the missing balls are what the tick
  // acts on.
  game.bricks[4][4] = 1;
  struct Step {
    int32_t lives;
    Screen screen;
    int32_t balls;
  } steps[] = {{2, Screen::Play, 7}, {1, Screen::Play, 7}, {0, Screen::Play, 7}, {-1, Screen::GameOver, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lives);
    // Each launch has to be lost again before the next tick. Lives run 3, 2, 1, 0, and the game
    // ends only on going below zero, without a new launch.
    std::fill(std::begin(game.balls.active), std::end(game.balls.active), 0);
    PlayTick();
    EXPECT_EQ(game.lives, step.lives);
    EXPECT_EQ(game.screen, step.screen);
    EXPECT_EQ(ActiveBalls(), step.balls);
  }
}

TEST_F(PlayTickRules, PassCountFollowsSpeedLevelWithinTheFrame) {
  game.bricks[4][4] = 1;
  PlaceCapsule(5, PowerUpKind::Life, 0, 100.0, 1.0);  // far from the paddle: counts the passes
  // A ball in play, with the brick above, keeps the tick from restarting the level or taking a
  // life.
  PlaceBall(0, 100.0, 300.0, 1.0, -1.0);
  PlayTick();
  // Five passes of 1.0 each: 100 + 5 = 105.
  EXPECT_EQ(game.powerUps[5].y, 105.0);

  // A Faster caught in the first pass adds a sixth pass to this frame.
  game.speedLevel = 5;
  game.powerUps[5].y = 100.0;
  PlaceCapsule(0, PowerUpKind::Faster, game.paddleX, 440.0, 0.5);
  PlayTick();
  // The pass limit is read anew during the frame: the capsule far away moves six times, 100 + 6 =
  // 106.
  EXPECT_EQ(game.speedLevel, 6);
  EXPECT_EQ(game.powerUps[5].y, 106.0);
}

TEST_F(PlayTickRules, LastLevelClearedEndsTheGameWithBallsInPlay) {
  game.level = 30;
  game.score = 0;
  PlaceBall(0, 100.0, 300.0, 1.0, -1.0);
  PlayTick();
  EXPECT_EQ(game.level, 31);
  EXPECT_EQ(game.score, 2500);
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(ActiveBalls(), 7);
}

TEST_F(PlayTickRules, GameGoesOnAfterGameOver) {
  // Lost every ball: the next game starts by taking a life, on the same level and score.
  game.level = 6;
  game.score = 1234;
  // The brick makes this a lost ball and not a cleared level.
  game.bricks[0][0] = 2;
  PlayTick();
  EXPECT_EQ(game.lives, 2);
  EXPECT_EQ(game.level, 6);
  EXPECT_EQ(game.score, 1234);
  EXPECT_EQ(ActiveBalls(), 7);
  EXPECT_EQ(game.screen, Screen::Play);

  // Finished every level: the empty field counts as cleared at once.
  game = GameState{};
  game.screen = Screen::Play;
  game.level = 31;
  game.score = 9000;
  game.ballCount = 7;
  game.initialBallCount = 7;
  PlayTick();
  // Levels past 30 take the same ending, so the count goes on from 31 to 32 and the 2500 is added
  // again: 9000 + 2500 = 11500.
  EXPECT_EQ(game.level, 32);
  EXPECT_EQ(game.score, 11500);
  EXPECT_EQ(game.screen, Screen::GameOver);
}

TEST_F(Paddle, ChordSkipsOneLevelPerFrameUpToTheLast) {
  WriteMap(30, "1");
  struct Case {
    int32_t level;
    std::vector<int> keys;
    int32_t levelAfter;
    int32_t bonus;
  } cases[] = {
      {29, {'Z', 'O', 'M', 'P'}, 30, 300},
      {30, {'Z', 'O', 'M', 'P'}, 30, 0},
      {29, {'Z', 'O', 'M'}, 29, 0},
      {29, {'O', 'M', 'P'}, 29, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " with " << c.keys.size() << " keys");
    // The state is replaced before anything is set in it, and the headless side is reset so keys
    // held in the previous case don't complete this one's chord.
    game = GameState{};
    InstallEffectBuffers();
    HeadlessReset();
    HeadlessClearPlays();
    HeadlessSetPointer(300, 240);
    for (int key : c.keys) HeadlessSetKey(key, true);
    game.level = c.level;
    game.ballCount = 7;
    game.initialBallCount = 7;
    SkipLevelOnChord();
    EXPECT_EQ(game.level, c.levelAfter);
    EXPECT_EQ(game.score, c.bonus);
    bool skipped = c.levelAfter != c.level;
    EXPECT_EQ(PlayedSlots(), skipped ? std::vector<int>{12} : std::vector<int>{});
    EXPECT_EQ(ActiveBalls(), skipped ? 7 : 0);
    // Held on at the last level, nothing more happens.
    SkipLevelOnChord();
    EXPECT_EQ(game.level, c.levelAfter);
    EXPECT_EQ(game.score, c.bonus);
  }
}

// Drift gains or loses 1 for a mouse move and again for an arrow, within -10 to 10. An arrow also
// moves the paddle 8 and takes the pointer along: 310 + 8 = 318 with drift 1 + 1 = 2. The paddle
// stops at 576, yet the pointer may stay beyond it, as in 570 + 8 = 578.
TEST_F(Paddle, MouseArrowsAndClamp) {
  struct Case {
    const char* name;
    int32_t paddleBefore;
    int pointerX;
    bool left, right;
    double driftBefore;
    int32_t paddleAfter;
    int pointerAfter;
    double driftAfter;
  } cases[] = {
      {"still mouse", 300, 300, false, false, 4.0, 300, 300, 4.0},
      {"mouse right", 300, 310, false, false, 0.0, 310, 310, 1.0},
      {"mouse left", 300, 290, false, false, 0.0, 290, 290, -1.0},
      {"mouse then right arrow", 300, 310, false, true, 0.0, 318, 318, 2.0},
      {"right arrow alone", 300, 300, false, true, 0.0, 308, 308, 1.0},
      {"both arrows go left", 300, 300, true, true, 0.0, 292, 292, -1.0},
      {"left arrow at the edge", 4, 4, true, false, 0.0, 0, 0, -1.0},
      {"drift stops at -10", 4, 4, true, false, -10.0, 0, 0, -10.0},
      {"resting past the right end", 576, 600, false, false, 3.0, 576, 600, 4.0},
      {"drift stops at 10", 576, 600, false, false, 10.0, 576, 600, 10.0},
      {"right arrow past the right end", 570, 570, false, true, 0.0, 576, 578, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessReset();
    game.paddleX = c.paddleBefore;
    game.paddleDrift = c.driftBefore;
    HeadlessSetPointer(c.pointerX, 240);
    HeadlessSetKey(VK_LEFT, c.left);
    HeadlessSetKey(VK_RIGHT, c.right);
    UpdatePaddle();
    EXPECT_EQ(game.paddleX, c.paddleAfter);
    EXPECT_EQ(HeadlessPointer().x, c.pointerAfter);
    EXPECT_EQ(HeadlessPointer().y, 240);
    EXPECT_EQ(game.paddleDrift, c.driftAfter);
  }
}

TEST_F(Paddle, RestingPastTheRightEndDriftsEveryFrame) {
  HeadlessSetPointer(600, 240);
  for (int frame = 1; frame <= 12; ++frame) {
    UpdatePaddle();
    EXPECT_EQ(game.paddleX, 576);
    // The pointer at 600 never equals the clamped 576, so each call counts as another move right
    // until the drift reaches 10.
    EXPECT_EQ(game.paddleDrift, std::min(frame, 10) * 1.0);
  }
}

// The player follows the lowest falling ball through level 1, then gives up.
TEST_F(PlayTickRules, WholeGameFromLevelOneToGameOver) {
  int32_t firstLevel[kGridColumns][kGridRows] = {};
  int32_t secondLevel[kGridColumns][kGridRows] = {};
  for (int32_t column = 0; column < kGridColumns; ++column) {
    // Level 1 is a single row, quick to clear; level 2 fills every cell with values from 1 to 10,
    // so the wandering paddle loses before clearing it.
    firstLevel[column][19] = 1 + column % 3;
    for (int32_t row = 0; row < kGridRows; ++row) secondLevel[column][row] = 1 + (column + row) % 10;
  }
  WriteGridMap(1, firstLevel);
  WriteGridMap(2, secondLevel);

  game = GameState{};
  InstallEffectBuffers();
  ASSERT_NE(CreateMainWindow(), 0);
  ASSERT_NE(InitDirectDraw(), 0);
  // A fixed seed makes the run repeatable, which the exact level and sound counts below depend on.
  SeedRandom(kPlaySeed);
  StartLevel();
  game.screen = Screen::Play;
  HeadlessSetClockStep(11);

  int32_t highestLevel = game.level;
  int exitValue = 0;
  // The pass limit turns a game that never ends into a failed expectation instead of a hang.
  for (int pass = 0; pass < 400000 && game.screen == Screen::Play; ++pass) {
    int target = 0;
    if (game.level == 1) {
      int32_t lowestY = -1;
      for (int32_t slot = 0; slot < game.ballCount; ++slot) {
        // y grows downwards, so a positive vy is a falling ball and the largest y is the lowest
        // one.
        if (game.balls.active[slot] == 1 && game.balls.vy[slot] > 0 && game.balls.y[slot] > lowestY) {
          lowestY = game.balls.y[slot];
          // Centres the 64-wide paddle under the 8-wide ball: for x 300 the target is 272, and
          // both centres lie at 304.
          target = game.balls.x[slot] - 28;
        }
      }
    } else {
      target = (pass / 500) % 2 == 0 ? 0 : 576;  // wandering, paying no attention
    }
    HeadlessSetPointer(target, 240);
    ASSERT_TRUE(RunMainLoopPass(&exitValue));
    highestLevel = std::max(highestLevel, game.level);
  }
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_EQ(highestLevel, 2);
  EXPECT_EQ(game.level, 2);
  EXPECT_EQ(game.lives, -1);
  std::vector<int> sounds = PlayedSlots();
  // Slot 12 sounds when a level is passed, and only level 1 is.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 12), 1);
  EXPECT_GT(std::count(sounds.begin(), sounds.end(), 11), 0);
  EXPECT_GT(HeadlessFramesPresented(), 100u);
  Release(game.backBuffer);
  Release(game.frontSurface);
  Release(game.directDraw);
}

}  // namespace
