#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/collide.h"
#include "tests/play_fixture.h"

namespace {

class Collide : public PlayFixture {};

// A seed whose first n draws are not 6 mod 12, so no brick hit drops a capsule.
uint32_t SeedWithoutCapsules(int n) {
  for (uint32_t seed = 1;; ++seed) {
    bool clear = true;
    for (int32_t draw : DrawsFrom(seed, n)) clear = clear && draw % 12 != 6;
    if (clear) return seed;
  }
}

struct Brick {
  int32_t column, row, code;
};

struct BrickCase {
  const char* name;
  int32_t x, y;
  int32_t piercing;
  std::vector<Brick> before;
  std::vector<Brick> after;
  int32_t points;
  std::vector<int> sounds;
  bool turnsX, turnsY;
};

TEST_F(Collide, ProbesHitBricksInVisitOrder) {
  const uint32_t seed = SeedWithoutCapsules(4);
  const BrickCase cases[] = {
      {"top probe", 100, 48, 0, {{1, 2, 3}}, {{1, 2, 0}}, 15, {3}, false, true},
      {"bottom probe", 100, 24, 0, {{1, 2, 5}}, {{1, 2, 0}}, 25, {5}, false, true},
      {"right probe", 120, 100, 0, {{2, 6, 4}}, {{2, 6, 0}}, 20, {4}, true, false},
      {"one pixel short of the right cell", 119, 100, 0, {{2, 6, 4}}, {{2, 6, 4}}, 0, {}, false, false},
      {"left probe", 128, 100, 0, {{1, 6, 6}}, {{1, 6, 0}}, 30, {6}, true, false},
      // Top and bottom probes in one cell hit it once; the left probe then
      // finds its neighbour and the cell above already gone.
      {"two probes in one cell", 60, 100, 0, {{1, 6, 2}, {0, 6, 1}}, {{1, 6, 0}, {0, 6, 0}}, 15, {2, 1}, true, true},
      {"upper cell before lower", 100, 40, 0, {{1, 2, 1}, {1, 3, 2}}, {{1, 2, 0}, {1, 3, 0}}, 15, {1, 2}, false, true},
      // The vertical probes take the tough brick's first hit; the side pass hits
      // it again on the left before the brick on the right.
      {"left cell before right",
       58,
       200,
       0,
       {{0, 12, 8}, {1, 12, 3}},
       {{0, 12, 10}, {1, 12, 0}},
       100,
       {7, 7, 3},
       true,
       true},
      // A tough brick hit from above is hit again from the side in the same call.
      {"tough brick hit twice", 60, 100, 0, {{1, 6, 8}}, {{1, 6, 10}}, 85, {7, 7}, true, true},
      {"two-hit brick", 100, 48, 0, {{1, 2, 9}}, {{1, 2, 10}}, 45, {7}, false, true},
      {"last-hit brick", 100, 48, 0, {{1, 2, 10}}, {{1, 2, 0}}, 50, {7}, false, true},
      {"piercing ball keeps its course", 100, 112, 1, {{1, 6, 8}}, {{1, 6, 9}}, 40, {7}, false, false},
      {"codes outside 1 to 10 are empty",
       60,
       100,
       0,
       {{1, 6, 11}, {0, 6, -3}},
       {{1, 6, 11}, {0, 6, -3}},
       0,
       {},
       false,
       false},
      // Probes below the field or right of it lie in no cell.
      {"below the field", 100, 476, 0, {{1, 19, 1}}, {{1, 19, 1}}, 0, {}, false, false},
      {"bottom row from below", 100, 320, 0, {{1, 19, 1}}, {{1, 19, 0}}, 5, {1}, false, true},
      {"right probe past the last column", 633, 200, 0, {{9, 12, 1}}, {{9, 12, 0}}, 5, {1}, false, true},
  };
  for (const BrickCase& c : cases) {
    SCOPED_TRACE(c.name);
    game = GameState{};
    InstallEffectBuffers();
    HeadlessClearPlays();
    game.paddleX = 0;  // far from every case
    SeedRandom(seed);
    PlaceBall(8, c.x, c.y, 1.0, -1.0, c.piercing);
    for (const Brick& b : c.before) game.bricks[b.column][b.row] = b.code;
    CollideBall(c.x, c.y, 8);
    for (const Brick& b : c.after) EXPECT_EQ(game.bricks[b.column][b.row], b.code) << b.column << "," << b.row;
    EXPECT_EQ(game.score, c.points);
    EXPECT_EQ(PlayedSlots(), c.sounds);
    EXPECT_EQ(game.balls.vx[8], c.turnsX ? -1.0 : 1.0);
    EXPECT_EQ(game.balls.vy[8], c.turnsY ? 1.0 : -1.0);
    // One draw per hit, nothing more.
    EXPECT_EQ(RandomState(), StateAfterDraws(seed, static_cast<int>(c.sounds.size())));
    for (const PowerUp& capsule : game.powerUps) EXPECT_EQ(capsule.active, 0);
  }
}

TEST_F(Collide, OneHitInTwelveDropsACapsuleAtTheBrick) {
  const uint32_t seed = SeedWhoseFirstDraw([](int32_t draw) { return draw % 12 == 6; });
  SeedRandom(seed);
  game.paddleX = 0;
  PlaceBall(8, 100, 48, 1.0, -1.0);
  game.bricks[1][2] = 3;
  CollideBall(100, 48, 8);
  ASSERT_EQ(game.powerUps[0].active, 1);
  EXPECT_EQ(game.powerUps[0].x, 64);
  EXPECT_EQ(game.powerUps[0].y, 32.0);
  EXPECT_EQ(game.score, 15 + 2);
  // The hit's draw, then the capsule's kind.
  EXPECT_EQ(RandomState(), StateAfterDraws(seed, 2));
  EXPECT_EQ(game.bricks[1][2], 0);
}

TEST_F(Collide, PaddleRightOverhangWindowAndDeflectionZones) {
  struct Case {
    int32_t x, y;
    double vy;
    bool bounces;
    double vx, vyAfter;
  } cases[] = {
      {299, 444, 1.0, false, 0, 0},
      {300, 444, 1.0, true, -1.6, -0.4},
      {302, 444, 1.0, true, -1.6, -0.4},
      {303, 444, 1.0, true, -1.2, -0.8},
      {310, 444, 1.0, true, -1.2, -0.8},
      {311, 444, 1.0, true, -0.8, -1.2},
      {318, 444, 1.0, true, -0.8, -1.2},
      {319, 444, 1.0, true, -0.4, -1.6},
      {326, 444, 1.0, true, -0.4, -1.6},
      {327, 444, 1.0, true, -0.2, -1.8},
      {328, 444, 1.0, true, 0.0, -2.0},
      {329, 444, 1.0, true, 0.2, -1.8},
      {330, 444, 1.0, true, 0.4, -1.6},
      {337, 444, 1.0, true, 0.4, -1.6},
      {338, 444, 1.0, true, 0.8, -1.2},
      {345, 444, 1.0, true, 0.8, -1.2},
      {346, 444, 1.0, true, 1.2, -0.8},
      {353, 444, 1.0, true, 1.2, -0.8},
      {354, 444, 1.0, true, 1.6, -0.4},
      {368, 444, 1.0, true, 1.6, -0.4},
      {369, 444, 1.0, false, 0, 0},
      // The bottom probe must lie in the paddle's top five rows.
      {328, 441, 1.0, false, 0, 0},
      {328, 442, 1.0, true, 0.0, -2.0},
      {328, 446, 1.0, true, 0.0, -2.0},
      {328, 447, 1.0, false, 0, 0},
      // Only a falling ball bounces.
      {328, 444, 0.0, false, 0, 0},
      {328, 444, -1.0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " vy " << c.vy);
    game.score = 0;
    HeadlessClearPlays();
    PlaceBall(2, c.x, c.y, 0.5, c.vy, 1);  // piercing balls bounce too
    CollideBall(c.x, c.y, 2);
    EXPECT_EQ(game.balls.vx[2], c.bounces ? c.vx : 0.5);
    EXPECT_EQ(game.balls.vy[2], c.bounces ? c.vyAfter : c.vy);
    EXPECT_EQ(game.score, c.bounces ? 5 : 0);
    EXPECT_EQ(PlayedSlots(), c.bounces ? std::vector<int>{11} : std::vector<int>{});
  }
}

TEST_F(Collide, EveryCallEndsWithTheCapsuleCatch) {
  PlaceCapsule(0, PowerUpKind::Life, game.paddleX, 440.0);
  PlaceBall(0, 100, 100, 1.0, -1.0);
  CollideBall(100, 100, 0);
  EXPECT_EQ(game.powerUps[0].active, 0);
  EXPECT_EQ(game.lives, 4);
}

}  // namespace
