#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/balls.h"
#include "play/collide.h"
#include "play/power_ups.h"
#include "tests/play_fixture.h"

namespace {

class Balls : public PlayFixture {};

// Marks every slot with values no launch can give, so untouched slots show.
void FillPoolWithOldBalls() {
  for (int32_t slot = 0; slot < kMaxBalls; ++slot) PlaceBall(slot, 5.5, 5.5, 0.25, 0.25, 0);
}

void ExpectLaunched(int32_t slot, const std::vector<int32_t>& draws, size_t first, int32_t piercing) {
  SCOPED_TRACE(slot);
  EXPECT_EQ(game.balls.active[slot], 1);
  EXPECT_EQ(game.balls.piercing[slot], piercing);
  EXPECT_EQ(game.balls.x[slot], draws[first] % 600 + 20);
  EXPECT_EQ(game.balls.fx[slot], game.balls.x[slot]);
  EXPECT_EQ(game.balls.y[slot], draws[first + 1] % 120 + 320);
  EXPECT_EQ(game.balls.fy[slot], game.balls.y[slot]);
  EXPECT_EQ(game.balls.vx[slot], draws[first + 2] % 10 + 1 > 5 ? -1.0 : 1.0);
  EXPECT_EQ(game.balls.vy[slot], -1.0);
}

TEST_F(Balls, SpawnModesAtThePoolEdgesAndBallPoolClampsAt99) {
  struct Case {
    int32_t countBefore;
    int32_t mode;
    int32_t countAfter;
    int32_t firstLaunched, lastLaunched;
  } cases[] = {
      {30, 0, 30, 0, 6},      // relaunch keeps the count
      {7, 2, 9, 7, 8},        //
      {7, -1, 8, 7, 7},       // the piercing ball
      {97, 5, 99, 94, 98},    // clamped to 99, replacing 94 to 96
      {100, -1, 99, 98, 98},  // slot 99 leaves play
      {98, 2, 100, 98, 99},   // exactly full without the clamp
      {99, 2, 99, 97, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.countBefore << " mode " << c.mode);
    FillPoolWithOldBalls();
    game.initialBallCount = 7;
    game.ballCount = c.countBefore;
    SeedRandom(kPlaySeed);
    SpawnBalls(c.mode);
    EXPECT_EQ(game.ballCount, c.countAfter);
    std::vector<int32_t> draws = DrawsFrom(kPlaySeed, 3 * (c.lastLaunched - c.firstLaunched + 1));
    for (int32_t slot = c.firstLaunched; slot <= c.lastLaunched; ++slot) {
      ExpectLaunched(slot, draws, 3 * (slot - c.firstLaunched), c.mode == -1 ? 1 : 0);
    }
    EXPECT_EQ(RandomState(), StateAfterDraws(kPlaySeed, static_cast<int>(draws.size())));
    for (int32_t slot = 0; slot < kMaxBalls; ++slot) {
      if (slot >= c.firstLaunched && slot <= c.lastLaunched) continue;
      // Mode 0 stops every ball above the level's seven; the others leave the rest alone.
      int32_t expectedActive = c.mode == 0 ? 0 : 1;
      ASSERT_EQ(game.balls.active[slot], expectedActive) << "slot " << slot;
      ASSERT_EQ(game.balls.fx[slot], 5.5) << "slot " << slot;
    }
  }
}

TEST_F(Balls, WallContactExtraPassTakesTheBallBack) {
  struct Case {
    const char* name;
    double fx, fy, vx, vy;
    bool reversesX, reversesY;
  } cases[] = {
      {"right wall at x 631", 629.5, 300.0, 1.6, -0.4, true, false},
      {"x 630 is still inside", 629.0, 300.0, 1.0, -1.0, false, false},
      {"left wall at x 1", 2.9, 300.0, -1.0, -1.0, true, false},
      {"x 2 is still inside", 3.0, 300.0, -1.0, -1.0, false, false},
      {"ceiling at fy 1.5", 200.0, 2.5, 1.0, -1.0, false, true},
      {"fy 2.0 is still inside", 200.0, 3.0, 1.0, -1.0, false, false},
      // Already beyond a wall and on the way back: turning it would send it out again.
      {"beyond the right wall moving in", 633.0, 300.0, -1.0, -1.0, false, false},
      {"beyond the ceiling moving down", 200.0, 0.5, 1.0, 1.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game = GameState{};
    game.ballCount = 7;
    PlaceBall(0, c.fx, c.fy, c.vx, c.vy);
    PlaceBall(3, 300.0, 400.0, 1.0, -1.0);  // a bystander, clear of every wall
    PlaceCapsule(0, PowerUpKind::Life, 0, 100.0, 0.5);
    MoveBalls();

    bool nested = c.reversesX || c.reversesY;
    EXPECT_EQ(game.balls.vx[0], c.reversesX ? -c.vx : c.vx);
    EXPECT_EQ(game.balls.vy[0], c.reversesY ? -c.vy : c.vy);
    // The reversed coordinate comes back exactly; the other takes a second step.
    EXPECT_EQ(game.balls.fx[0], c.reversesX ? c.fx : nested ? c.fx + c.vx + c.vx : c.fx + c.vx);
    EXPECT_EQ(game.balls.fy[0], c.reversesY ? c.fy : nested ? c.fy + c.vy + c.vy : c.fy + c.vy);
    EXPECT_EQ(game.balls.x[0], static_cast<int32_t>(game.balls.fx[0]));
    EXPECT_EQ(game.balls.y[0], static_cast<int32_t>(game.balls.fy[0]));
    // Every other ball and every capsule gets the extra step too.
    EXPECT_EQ(game.balls.fx[3], nested ? 302.0 : 301.0);
    EXPECT_EQ(game.powerUps[0].y, nested ? 101.0 : 100.5);
  }
}

// A side wall and the ceiling crossed in one move: the ball is turned at both
// and its one nested pass takes it straight back inside, to where it was,
// instead of swinging outside one pass deeper each time.
TEST_F(Balls, CornerContactComesBackInsideWithoutEndlessNesting) {
  struct Case {
    const char* corner;
    double fx, vx;
  } cases[] = {{"top right", 629.5, 1.6}, {"top left", 2.5, -1.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    game = GameState{};
    game.ballCount = 7;
    PlaceBall(0, c.fx, 2.5, c.vx, -1.0);
    PlaceCapsule(0, PowerUpKind::Life, 0, 100.0, 0.5);
    TakePassTally();
    MoveBalls();
    EXPECT_EQ(TakePassTally().deepest, 1);
    EXPECT_EQ(game.balls.vx[0], -c.vx);
    EXPECT_EQ(game.balls.vy[0], 1.0);
    EXPECT_EQ(game.balls.fx[0], c.fx);
    EXPECT_EQ(game.balls.fy[0], 2.5);
    EXPECT_EQ(game.powerUps[0].y, 101.0);  // the pass and its one nested pass
    MoveBalls();
    EXPECT_EQ(game.balls.fx[0], c.fx - c.vx);
    EXPECT_EQ(game.balls.fy[0], 3.5);
  }
}

TEST_F(Balls, FloorLosesTheBallForTwentyFivePoints) {
  struct Case {
    double fy;
    bool lost;
  } cases[] = {{469.5, false}, {470.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fy);
    game = GameState{};
    game.ballCount = 7;
    game.score = 10;
    PlaceBall(6, 100.0, c.fy, 1.0, 0.5, 1);
    MoveBalls();
    EXPECT_EQ(game.balls.active[6], c.lost ? 0 : 1);
    EXPECT_EQ(game.balls.piercing[6], c.lost ? 0 : 1);
    EXPECT_EQ(game.score, c.lost ? -15 : 10);
    EXPECT_EQ(AllBallsLost(), c.lost ? 1 : 0);
  }
}

// The nested pass of the wall contact loses the ball, and the pass that made
// the contact then tests the same y again.
TEST_F(Balls, FloorLossCountedTwiceInItsOwnWallPass) {
  game.ballCount = 7;
  PlaceBall(0, 630.5, 470.5, 1.0, 0.5);
  MoveBalls();
  EXPECT_EQ(game.balls.active[0], 0);
  EXPECT_EQ(game.score, -50);
}

TEST_F(Balls, CapsulesCaughtOnlyByBallsALostBallToo) {
  game.ballCount = 7;
  PlaceBall(0, 100.0, 470.5, 1.0, 0.5);
  PlaceCapsule(0, PowerUpKind::Life, game.paddleX, 440.0, 0.5);
  MoveBalls();
  EXPECT_EQ(game.balls.active[0], 0);
  EXPECT_EQ(game.lives, 4);
  EXPECT_EQ(game.score, -25 + 10);
}

TEST_F(Balls, BallsFromACaughtCapsuleMoveInTheSamePass) {
  game.ballCount = 7;
  PlaceBall(0, 100.0, 300.0, 1.0, -1.0);
  PlaceCapsule(0, PowerUpKind::BallsPlus2, game.paddleX, 440.0, 0.5);
  MoveBalls();
  ASSERT_EQ(game.ballCount, 9);
  std::vector<int32_t> draws = DrawsFrom(kPlaySeed, 6);
  for (int32_t slot = 7; slot <= 8; ++slot) {
    SCOPED_TRACE(slot);
    size_t first = 3 * (slot - 7);
    double vx = draws[first + 2] % 10 + 1 > 5 ? -1.0 : 1.0;
    EXPECT_EQ(game.balls.fx[slot], draws[first] % 600 + 20 + vx);
    EXPECT_EQ(game.balls.fy[slot], draws[first + 1] % 120 + 320 - 1.0);
  }
  EXPECT_EQ(PlayedSlots(), std::vector<int>{10});
}

TEST_F(Balls, AllBallsLostLooksOnlyBelowTheCount) {
  game.ballCount = 7;
  PlaceBall(7, 100.0, 100.0, 1.0, 1.0);
  PlaceBall(99, 100.0, 100.0, 1.0, 1.0);
  EXPECT_EQ(AllBallsLost(), 1);
  game.ballCount = 8;
  EXPECT_EQ(AllBallsLost(), 0);
  game.ballCount = 0;
  EXPECT_EQ(AllBallsLost(), 1);
}

// Every velocity a ball is given: the launch, the paddle zones, and their
// reversals by walls and bricks.
constexpr double kRuleSpeeds[][2] = {{1.0, 1.0}, {1.6, 0.4}, {1.2, 0.8}, {0.8, 1.2},
                                     {0.4, 1.6}, {0.2, 1.8}, {0.0, 2.0}};

double Pick(double low, double high) { return low + (high - low) * (Rand() % 1000) / 1000.0; }

// A busy random state: balls anywhere, many at walls and in corners or falling
// onto the paddle, capsules crowding the catch window, and sometimes a paddle
// high enough that capsules are made inside the window by brick hits.
void SetUpRandomPlay() {
  game.paddleX = Rand() % 577;
  game.paddleY = Rand() % 3 == 0 ? 300 : 450;
  game.speedLevel = 3 + Rand() % 5;
  game.ballCount = 7 + Rand() % 94;
  for (int32_t column = 0; column < kGridColumns; ++column) {
    for (int32_t row = 0; row < kGridRows; ++row) game.bricks[column][row] = Rand() % 3 == 0 ? 0 : Rand() % 11;
  }
  for (int32_t slot = 0; slot < game.ballCount; ++slot) {
    const double* speed = kRuleSpeeds[Rand() % 7];
    double vx = Rand() % 2 == 0 ? speed[0] : -speed[0];
    double vy = Rand() % 2 == 0 ? speed[1] : -speed[1];
    double fx = Pick(2.0, 630.0);
    double fy = Pick(2.0, 470.0);
    switch (Rand() % 6) {
      case 0: fx = Pick(629.0, 630.9); break;
      case 1: fy = Pick(2.0, 3.9); break;
      case 2:
        fx = Pick(2.0, 3.9);
        fy = Pick(2.0, 3.9);
        break;
      case 3:
        fx = game.paddleX + Pick(-4.0, 68.0);
        fy = game.paddleY - Pick(4.0, 12.0);
        break;
      default: break;
    }
    PlaceBall(slot, fx, fy, vx, vy, Rand() % 5 == 0);
    if (Rand() % 10 == 0) game.balls.active[slot] = 0;
  }
  for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) {
    if (Rand() % 3 == 0) continue;
    const PowerUpKind kind = static_cast<PowerUpKind>(1 + Rand() % 6);
    const int32_t x = game.paddleX + Rand() % 200 - 100;
    PlaceCapsule(slot, kind, x, game.paddleY + Pick(-40.0, 20.0), 0.5 * (1 + Rand() % 4));
  }
}

void ExpectSamePlay(const GameState& a, const GameState& b) {
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.lives, b.lives);
  EXPECT_EQ(a.speedLevel, b.speedLevel);
  EXPECT_EQ(a.backdropSpeed, b.backdropSpeed);
  EXPECT_EQ(a.ballCount, b.ballCount);
  EXPECT_EQ(std::memcmp(a.bricks, b.bricks, sizeof a.bricks), 0);
  EXPECT_EQ(std::memcmp(&a.balls, &b.balls, sizeof a.balls), 0);
  for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) {
    const PowerUp& p = a.powerUps[slot];
    const PowerUp& q = b.powerUps[slot];
    EXPECT_TRUE(p.active == q.active && p.x == q.x && p.y == q.y && p.kind == q.kind && p.fallSpeed == q.fallSpeed)
        << "capsule " << slot;
  }
}

// The catch tests that MoveBalls skips could not have caught anything: from
// the same state, a frame with them skipped and a frame scanning every time
// end alike, down to the sounds played and the draws taken.
TEST_F(Balls, SkippedCatchTestsChangeNothing) {
  int32_t catches = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    game = GameState{};
    InstallEffectBuffers();
    SeedRandom(seed);
    SetUpRandomPlay();
    const GameState start = game;
    const uint32_t startDraws = RandomState();

    HeadlessClearPlays();
    for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBalls();
    const GameState fast = game;
    const uint32_t fastDraws = RandomState();
    const std::vector<int> fastSounds = PlayedSlots();

    game = start;
    SeedRandom(startDraws);
    HeadlessClearPlays();
    for (int32_t pass = 0; pass < game.speedLevel; ++pass) MoveBallsScanningEveryCatch();
    ExpectSamePlay(fast, game);
    EXPECT_EQ(fastDraws, RandomState());
    EXPECT_EQ(fastSounds, PlayedSlots());
    for (int sound : fastSounds) catches += sound == static_cast<int>(EffectSlot::PowerUp);
    if (HasFailure()) return;
  }
  // The states must reach the catches they are about.
  EXPECT_GT(catches, 3000);
}

// The wall rule as first written: a wall turns any ball outside it, whichever
// way it moves. Gives up past kGiveUpDepth, where the game would have crashed.
constexpr int32_t kGiveUpDepth = 10000;
int32_t writtenDepth = 0;
int32_t writtenDeepest = 0;

void PassAsWritten() {
  writtenDeepest = std::max(writtenDeepest, writtenDepth);
  if (writtenDepth > kGiveUpDepth) return;
  BallPool& b = game.balls;
  const auto turn = [](double& velocity) {
    velocity = -velocity;
    ++writtenDepth;
    PassAsWritten();
    --writtenDepth;
  };
  for (int32_t s = 0; s < game.ballCount; ++s) {
    if (b.active[s] != 1) continue;
    b.fx[s] += b.vx[s];
    b.fy[s] += b.vy[s];
    b.x[s] = static_cast<int32_t>(b.fx[s]);
    b.y[s] = static_cast<int32_t>(b.fy[s]);
    if (b.x[s] > 630) turn(b.vx[s]);
    if (b.x[s] < 2) turn(b.vx[s]);
    const int32_t y = b.y[s];
    if (y > 470) {
      b.active[s] = 0;
      b.piercing[s] = 0;
      game.score -= 25;
    }
    if (y < 2) turn(b.vy[s]);
    CollideBall(b.x[s], b.y[s], s);
  }
  FallPowerUps();
}

// CornerContactComesBack changes only a side wall met at the ceiling: frames
// of a few balls meeting one wall at a time, the side walls, the ceiling, and
// the floor, run as the rule was written and as the game runs them, end alike.
TEST_F(Balls, CornerContactComesBackOneWallContactsAsWritten) {
  int32_t contacts = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE(seed);
    game = GameState{};
    SeedRandom(seed);
    game.ballCount = 7;
    for (int32_t slot = 0; slot < game.ballCount; ++slot) {
      const double* speed = kRuleSpeeds[Rand() % 7];
      const double vx = Rand() % 2 == 0 ? speed[0] : -speed[0];
      const double vy = Rand() % 2 == 0 ? speed[1] : -speed[1];
      // Clear of the top corners, so no ball meets two walls in the frame.
      const bool side = Rand() % 2 == 0;
      const double fx = side ? (Rand() % 2 == 0 ? Pick(618.0, 630.9) : Pick(2.0, 14.0)) : Pick(40.0, 590.0);
      const double fy = side ? Pick(40.0, 469.0) : Pick(2.0, 14.0);
      PlaceBall(slot, fx, fy, vx, vy);
    }
    const GameState start = game;
    const uint32_t draws = RandomState();
    for (int32_t pass = 0; pass < 7; ++pass) MoveBalls();
    const GameState mended = game;
    contacts += TakePassTally().passes - 7;

    game = start;
    SeedRandom(draws);
    for (int32_t pass = 0; pass < 7; ++pass) PassAsWritten();
    ExpectSamePlay(mended, game);
    if (HasFailure()) return;
  }
  EXPECT_GT(contacts, 2000);
}

// As written, a ball meeting the right wall at the ceiling swings outside it,
// one pass deeper each time, while it creeps along the ceiling to the left
// wall, 631 passes at the launch speed; the game turns it back at once.
TEST_F(Balls, CornerContactComesBackWhereTheRuleAsWrittenCreptAcross) {
  game.ballCount = 7;
  PlaceBall(0, 630.5, 2.5, 1.0, -1.0);
  const GameState start = game;
  writtenDeepest = 0;
  PassAsWritten();
  EXPECT_EQ(writtenDeepest, 631);
  EXPECT_LT(game.balls.x[0], 10);

  game = start;
  TakePassTally();
  MoveBalls();
  EXPECT_EQ(TakePassTally().deepest, 1);
  EXPECT_EQ(game.balls.x[0], 630);
  EXPECT_EQ(game.balls.y[0], 2);
}

// CornerContactComesBack keeps every contact sound: a ball at any velocity a
// ball is given, started inside near a top corner, is inside
// (2 <= x <= 630, y >= 2) after every pass. One ball alone, so no other
// ball's contact gives it the extra step that would hide a fault.
TEST_F(Balls, CornerContactComesBackEverySubStepStartsInside) {
  int32_t corners = 0;
  for (uint32_t seed = 1; seed <= 20000; ++seed) {
    SCOPED_TRACE(seed);
    game = GameState{};
    SeedRandom(seed);
    game.ballCount = 1;
    const double* speed = kRuleSpeeds[Rand() % 7];
    const double vx = Rand() % 2 == 0 ? speed[0] : -speed[0];
    const double fx = Rand() % 2 == 0 ? Pick(626.0, 630.9) : Pick(2.0, 6.0);
    PlaceBall(0, fx, Pick(2.0, 6.0), vx, -speed[1]);
    for (int32_t pass = 0; pass < 7; ++pass) {
      const BallPool& b = game.balls;
      const int32_t nextX = static_cast<int32_t>(b.fx[0] + b.vx[0]);
      corners += (nextX > 630 || nextX < 2) && static_cast<int32_t>(b.fy[0] + b.vy[0]) < 2;
      MoveBalls();
      ASSERT_GE(b.x[0], 2) << "pass " << pass;
      ASSERT_LE(b.x[0], 630) << "pass " << pass;
      ASSERT_GE(b.y[0], 2) << "pass " << pass;
    }
  }
  EXPECT_GT(corners, 500);
}

}  // namespace
