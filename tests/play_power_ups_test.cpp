/*
 * Exercises the life of a capsule: spawning into a free slot of the pool, falling, and being
 * caught by the paddle for points, a sound and an effect. Most tests place capsules by hand, call
 * one step directly and check the global game record, so each rule is seen alone; the last one
 * goes through MoveBalls to show how falling and catching are tied to the balls. Speeds and
 * heights are multiples of a quarter, which doubles hold exactly, so plain equality works.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/balls.h"
#include "play/power_ups.h"
#include "tests/play_fixture.h"

namespace {

class PowerUps : public PlayFixture {};

TEST_F(PowerUps, SpawnPicksTheKindFromOneRoll) {
  // Where a kind covers several rolls, both ends of its range are listed: 1-6, 7-9, 10-15, 16-17
  // and 18-19, with 20 alone for Life. Moving a boundary by one breaks a case.
  struct Case {
    int32_t roll;  // 1 to 20
    PowerUpKind kind;
    const char* label;
    double fallSpeed;
  } cases[] = {
      {1, PowerUpKind::BallsPlus2, "BALLS+2", 0.5}, {6, PowerUpKind::BallsPlus2, "BALLS+2", 0.5},
      {7, PowerUpKind::BallsPlus5, "BALLS+5", 1.5}, {9, PowerUpKind::BallsPlus5, "BALLS+5", 1.5},
      {10, PowerUpKind::Faster, "FASTER", 1.0},     {15, PowerUpKind::Faster, "FASTER", 1.0},
      {16, PowerUpKind::Slower, "SLOWER", 0.5},     {17, PowerUpKind::Slower, "SLOWER", 0.5},
      {18, PowerUpKind::DBall, "DBALL", 2.0},       {19, PowerUpKind::DBall, "DBALL", 2.0},
      {20, PowerUpKind::Life, "LIFE", 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    game = GameState{};
    game.powerUps[0].active = 1;  // the first free slot is taken
    // Roll 7, for instance, needs a first draw that leaves 6 when divided by 20.
    const uint32_t seed = SeedWhoseFirstDraw([&](int32_t draw) { return draw % 20 + 1 == c.roll; });
    SeedRandom(seed);
    // The arguments are a grid column and row; cells are 64 by 16 pixels, so column 3, row 5
    // becomes x 192, y 80.
    SpawnPowerUp(3, 5.0);
    const PowerUp& capsule = game.powerUps[1];
    EXPECT_EQ(capsule.active, 1);
    EXPECT_EQ(capsule.x, 192);
    EXPECT_EQ(capsule.y, 80.0);
    EXPECT_EQ(capsule.kind, c.kind);
    EXPECT_EQ(std::string(capsule.label), c.label);
    EXPECT_EQ(capsule.fallSpeed, c.fallSpeed);
    EXPECT_EQ(game.score, 2);
    EXPECT_EQ(RandomState(), StateAfterDraws(seed, 1));
    EXPECT_EQ(game.powerUps[2].active, 0);
  }
}

TEST_F(PowerUps, FullPoolCreatesNothingAndDrawsNothing) {
  // Heights that differ from slot to slot let the last loop notice a capsule that was replaced or
  // moved.
  for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) PlaceCapsule(slot, PowerUpKind::Life, 0, 10.0 + slot);
  SpawnPowerUp(3, 5.0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(RandomState(), kPlaySeed);
  for (int32_t slot = 0; slot < kMaxPowerUps; ++slot) EXPECT_EQ(game.powerUps[slot].y, 10.0 + slot);
}

TEST_F(PowerUps, FallStepFreesOnlyPast472) {
  // The limit is tested after the move and 472 itself is still allowed: 471 + 1.0 stays active,
  // while 471 + 1.5 = 472.5 frees the slot.
  PlaceCapsule(0, PowerUpKind::Life, 0, 471.0, 1.0);
  PlaceCapsule(1, PowerUpKind::Life, 0, 471.0, 1.5);
  PlaceCapsule(2, PowerUpKind::Life, 0, 100.0, 1.25);
  game.powerUps[2].active = 0;  // a free slot does not move
  FallPowerUps();
  EXPECT_EQ(game.powerUps[0].y, 472.0);
  EXPECT_EQ(game.powerUps[0].active, 1);
  EXPECT_EQ(game.powerUps[1].y, 472.5);
  EXPECT_EQ(game.powerUps[1].active, 0);
  EXPECT_EQ(game.powerUps[2].y, 100.0);
}

TEST_F(PowerUps, CatchWindowEdges) {
  // The capsule stays at x 256 and the paddle moves. A catch needs paddleX within 64 of it (192 to
  // 320) and y from 434 to 466, ends included; each row changes one axis and keeps the other well
  // inside its window.
  struct Case {
    int32_t paddleX;
    double y;
    bool caught;
  } cases[] = {
      {192, 440.0, true},  {320, 440.0, true}, {191, 440.0, false}, {321, 440.0, false},
      {256, 433.5, false}, {256, 434.0, true}, {256, 466.0, true},  {256, 466.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paddleX " << c.paddleX << " y " << c.y);
    game.lives = 3;
    game.score = 0;
    HeadlessClearPlays();
    game.paddleX = c.paddleX;
    // Placing the capsule anew matters because a missed one stays active and a caught one has
    // freed its slot.
    PlaceCapsule(0, PowerUpKind::Life, 256, c.y);
    CatchPowerUps();
    EXPECT_EQ(game.powerUps[0].active, c.caught ? 0 : 1);
    EXPECT_EQ(game.lives, c.caught ? 4 : 3);
    EXPECT_EQ(game.score, c.caught ? 10 : 0);
    EXPECT_EQ(PlayedSlots(), c.caught ? std::vector<int>{10} : std::vector<int>{});
  }
}

TEST_F(PowerUps, SpeedCapsulesClampEachValueOnItsOwn) {
  // Both values move by one step, the speed level within 3 to 7 and the backdrop speed within 1.0
  // to 5.0. One at its limit does not hold back the other: Faster at 7 and 3.0 gives 7 and 4.0. A
  // step that would overshoot stops at the limit, as 4.5 + 1 becomes 5.0.
  struct Case {
    PowerUpKind kind;
    int32_t speedBefore;
    double backdropBefore;
    int32_t speedAfter;
    double backdropAfter;
  } cases[] = {
      {PowerUpKind::Faster, 5, 3.0, 6, 4.0}, {PowerUpKind::Faster, 7, 5.0, 7, 5.0},
      {PowerUpKind::Faster, 7, 3.0, 7, 4.0}, {PowerUpKind::Faster, 6, 4.5, 7, 5.0},
      {PowerUpKind::Slower, 5, 3.0, 4, 2.0}, {PowerUpKind::Slower, 3, 1.0, 3, 1.0},
      {PowerUpKind::Slower, 3, 4.0, 3, 3.0}, {PowerUpKind::Slower, 4, 1.5, 3, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " at " << c.speedBefore << "/" << c.backdropBefore);
    game.score = 0;
    HeadlessClearPlays();
    game.speedLevel = c.speedBefore;
    game.backdropSpeed = c.backdropBefore;
    PlaceCapsule(0, c.kind, game.paddleX, 440.0);
    CatchPowerUps();
    EXPECT_EQ(game.speedLevel, c.speedAfter);
    EXPECT_EQ(game.backdropSpeed, c.backdropAfter);
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(PlayedSlots(), std::vector<int>{10});
  }
}

TEST_F(PowerUps, BallCapsulesAndLivesTakeEffect) {
  struct Case {
    PowerUpKind kind;
    int32_t ballCount;
    int32_t lives;
    int32_t piercingSlot;  // -1 for none
  } cases[] = {
      {PowerUpKind::BallsPlus2, 9, 3, -1},
      {PowerUpKind::BallsPlus5, 12, 3, -1},
      {PowerUpKind::DBall, 8, 3, 7},
      {PowerUpKind::Life, 7, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    game = GameState{};
    // New balls go into the slots from the old count upward, so with 7 in the count BallsPlus2
    // fills slots 7 and 8, and DBall fills slot 7 with a piercing ball.
    game.ballCount = 7;
    PlaceCapsule(0, c.kind, game.paddleX, 440.0);
    CatchPowerUps();
    EXPECT_EQ(game.ballCount, c.ballCount);
    EXPECT_EQ(game.lives, c.lives);
    // For Life the count stays at 7, so this loop has nothing to check.
    for (int32_t slot = 7; slot < c.ballCount; ++slot) {
      EXPECT_EQ(game.balls.active[slot], 1);
      EXPECT_EQ(game.balls.piercing[slot], slot == c.piercingSlot ? 1 : 0);
    }
  }
  // No cap on lives.
  game.lives = 10;
  PlaceCapsule(0, PowerUpKind::Life, game.paddleX, 440.0);
  CatchPowerUps();
  EXPECT_EQ(game.lives, 11);
}

TEST_F(PowerUps, OverlappingCapsulesAreAllCaughtInSlotOrder) {
  game.ballCount = 7;
  PlaceCapsule(3, PowerUpKind::Life, game.paddleX, 440.0);
  PlaceCapsule(1, PowerUpKind::Faster, game.paddleX + 10, 450.0);
  PlaceCapsule(2, PowerUpKind::Life, 0, 200.0);  // far from the paddle
  // One call handles every capsule in reach: 10 points and one sound for each of the two, and both
  // effects applied, while the distant one stays active.
  CatchPowerUps();
  EXPECT_EQ(game.powerUps[1].active, 0);
  EXPECT_EQ(game.powerUps[3].active, 0);
  EXPECT_EQ(game.powerUps[2].active, 1);
  EXPECT_EQ(game.score, 20);
  EXPECT_EQ(game.speedLevel, 6);
  EXPECT_EQ(game.lives, 4);
  EXPECT_EQ(PlayedSlots(), (std::vector<int>{10, 10}));
}

TEST_F(PowerUps, CapsulesCaughtOnlyByBallsNoneWithNoBallInPlay) {
  game.ballCount = 7;
  PlaceCapsule(0, PowerUpKind::Life, game.paddleX, 440.0, 0.5);
  // The capsule falls half a pixel and is still inside the catch window at 440.5, yet it stays:
  // catching happens at the end of CollideBall, and no ball is active to trigger that, although
  // ballCount is 7.
  MoveBalls();
  EXPECT_EQ(game.powerUps[0].active, 1);
  EXPECT_EQ(game.powerUps[0].y, 440.5);
  EXPECT_EQ(game.lives, 3);
}

}  // namespace
