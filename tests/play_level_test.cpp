/*
 * Writes small map files into the scratch folder, loads them with LoadLevelMap or through
 * StartLevel, and compares the global game record with what the file should produce. The helpers
 * build map text and turn a flat file index back into a grid cell, so most expectations can be
 * written in file order. The fixture gives every test a fresh record and a known seed, but cases
 * looped inside one test share that record, so each case sets or restores what it depends on. The
 * level-start tests first spoil the per-level fields, so a missed reset shows up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "play/level.h"
#include "tests/bytes_read.h"
#include "tests/play_fixture.h"

namespace {

class LevelMap : public PlayFixture {};
class LevelStart : public PlayFixture {};

// Integer k of the file lands in cell k: column k / 20, row k % 20.
int32_t CellAt(int32_t k) { return game.bricks[k / kGridRows][k % kGridRows]; }

// The separator also follows the last number, so two results can be joined directly: Numbers(1,
// 200) + Numbers(-50, 400) reads "... 200 -50 ..." and not "200-50".
std::string Numbers(int32_t first, int32_t count, const char* separator = " ") {
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += std::to_string(first + i) + separator;
  return text;
}

std::vector<int32_t> Range(int32_t first, int32_t count) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}

struct MapCase {
  const char* name;
  std::string bytes;
  std::vector<int32_t> head;  // the first cells in storage order
  // A map that runs out early repeats its last integer through cell 199, so that integer goes here
  // and not in head: "5 6 x 7 8" gives cell 0 = 5, cell 1 = 6 and 6 in all later cells.
  int32_t rest;               // every cell after them
};

TEST_F(LevelMap, FillsTheGridInStorageOrderMapNumbersSaturate) {
  const MapCase cases[] = {
      // The second and third blocks never reach the grid.
      {"three full blocks", Numbers(1, 200) + Numbers(-50, 400), Range(1, 200), 0},
      {"short file repeats its last integer", Numbers(1, 150, "\n"), Range(1, 150), 150},
      {"a bad token stops the reading", "5 6 x 7 8", {5, 6}, 6},
      {"CR LF is white space", "1\r\n2\r\n-3\r\n", {1, 2}, -3},
      {"byte 26 ends the file", "4 5\x1a 6 7", {4}, 5},
      {"explicit signs", "+3 -4 +0", {3, -4}, 0},
      {"numbers beyond 32 bits saturate", "99999999999 -99999999999", {INT32_MAX}, INT32_MIN},
      {"no integer at all leaves empty cells", "junk", {}, 0},
      {"an empty file leaves empty cells", "", {}, 0},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& column : game.bricks) {
      for (int32_t& cell : column) cell = 77;  // must all be overwritten
    }
    WriteMap(4, c.bytes);
    LoadLevelMap(4);
    for (int32_t k = 0; k < 200; ++k) {
      int32_t expected = k < static_cast<int32_t>(c.head.size()) ? c.head[k] : c.rest;
      ASSERT_EQ(CellAt(k), expected) << "cell " << k;
    }
  }
}

// MapReadsWhatAMapHolds: a map padded out to many megabytes loads its first
// block as usual and leaves the rest of the file unread.
TEST_F(LevelMap, MapReadsWhatAMapHoldsAndNoMore) {
  // The padding is 16 MiB of spaces, so reaching the final "9 9 9" would take far more than the 1
  // MiB allowed below. The counter is a running total, which is why only the difference from
  // before the load is compared.
  WriteMap(4, Numbers(1, 200) + std::string(16 << 20, ' ') + "9 9 9");
  const uint64_t before = BytesReadSoFar();
  LoadLevelMap(4);
  EXPECT_LT(BytesReadSoFar() - before, 1u << 20);
  for (int32_t k = 0; k < 200; ++k) ASSERT_EQ(CellAt(k), k + 1) << "cell " << k;
}

TEST_F(LevelMap, ColumnMajorRowZeroMap) {
  // Integers 0, 20, ..., 180 are 1: that is row 0 of every column.
  std::string text;
  // The 400 integers after the first block are 9, so a loader that took cells from a later block
  // would show 9 where only 0 or 1 is expected.
  for (int32_t k = 0; k < 600; ++k) text += (k < 200 && k % 20 == 0) ? "1 " : (k < 200 ? "0 " : "9 ");
  WriteMap(1, text);
  LoadLevelMap(1);
  for (int32_t column = 0; column < kGridColumns; ++column) {
    for (int32_t row = 0; row < kGridRows; ++row) {
      EXPECT_EQ(game.bricks[column][row], row == 0 ? 1 : 0) << column << "," << row;
    }
  }
}

TEST_F(LevelMap, MissingMapShowsTheMessageAndQuits) {
  game.level = 5;
  // Quitting surfaces as a HeadlessExit exception in the headless build, so the test survives it
  // and can still read the recorded message box.
  EXPECT_THROW(StartLevel(), HeadlessExit);
  ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
  EXPECT_EQ(HeadlessMessageBoxes()[0], "Error: Unable to load map -- quitting");
}

TEST_F(LevelMap, ClearedCountsOnlyCodesOneToTen) {
  struct Case {
    int32_t column, row, code;
    int32_t cleared;
  } cases[] = {
      {0, 0, 0, 1}, {3, 4, 11, 1}, {3, 4, -3, 1}, {3, 4, INT32_MIN, 1}, {0, 0, 1, 0}, {9, 19, 10, 0}, {5, 7, 8, 0},
  };
  for (const Case& c : cases) {
    game.bricks[c.column][c.row] = c.code;
    EXPECT_EQ(IsLevelCleared(), c.cleared) << "code " << c.code << " at " << c.column << "," << c.row;
    // Emptying the cell again keeps the cases apart; a code from 1 to 10 left behind would make
    // every later grid count as uncleared.
    game.bricks[c.column][c.row] = 0;
  }
}

// Every level start resets the same fields, whatever the level.
void SpoilPerLevelState() {
  // The values differ from the 7, 7, 5 and 3.0 a level start must set, so a field that is not
  // reset fails its check.
  game.ballCount = 40;
  game.initialBallCount = 3;
  game.speedLevel = 7;
  game.backdropSpeed = 5.0;
  game.bricks[2][3] = 4;
  game.powerUps[10].active = 1;
  game.powerUps[10].y = 100.0;
}

TEST_F(LevelStart, LevelOneLaunchesSevenBallsAndDropsCapsules) {
  // Cell 0 gets 2 and the other 199 cells get 3, so the spoiled brick at column 2, row 3 (cell 43)
  // must change from 4 to 3.
  WriteMap(1, "2 3");
  SpoilPerLevelState();
  game.score = 100;
  game.lives = 2;
  StartLevel();

  EXPECT_EQ(game.ballCount, 7);
  EXPECT_EQ(game.initialBallCount, 7);
  EXPECT_EQ(game.speedLevel, 5);
  EXPECT_EQ(game.backdropSpeed, 3.0);
  EXPECT_EQ(game.bricks[0][0], 2);
  EXPECT_EQ(game.bricks[2][3], 3);
  EXPECT_EQ(game.score, 100);
  EXPECT_EQ(game.lives, 2);
  EXPECT_TRUE(PlayedSlots().empty());
  for (const PowerUp& capsule : game.powerUps) EXPECT_EQ(capsule.active, 0);

  // Seven balls take three draws each, in the order x, y, direction; slot 2, for example, uses
  // draws 6, 7 and 8. Changing that order or adding a draw changes every later ball.
  std::vector<int32_t> draws = DrawsFrom(kPlaySeed, 21);
  for (int32_t slot = 0; slot < 7; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(game.balls.active[slot], 1);
    EXPECT_EQ(game.balls.x[slot], draws[3 * slot] % 600 + 20);
    EXPECT_EQ(game.balls.fx[slot], game.balls.x[slot]);
    EXPECT_EQ(game.balls.y[slot], draws[3 * slot + 1] % 120 + 320);
    EXPECT_EQ(game.balls.fy[slot], game.balls.y[slot]);
    // The roll runs from 1 to 10 and splits evenly: a draw ending in 4 rolls 5 and goes right, one
    // ending in 5 rolls 6 and goes left.
    EXPECT_EQ(game.balls.vx[slot], draws[3 * slot + 2] % 10 + 1 > 5 ? -1.0 : 1.0);
    EXPECT_EQ(game.balls.vy[slot], -1.0);
  }
  EXPECT_EQ(RandomState(), StateAfterDraws(kPlaySeed, 21));
}

TEST_F(LevelStart, LaterLevelsGiveSoundAndBonusButNoBalls) {
  struct Case {
    int32_t level;
    int32_t bonus;
  } cases[] = {{2, 20}, {17, 170}, {30, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    HeadlessClearPlays();
    WriteMap(c.level, "6");
    SpoilPerLevelState();
    game.level = c.level;
    // Starting from 1 shows that the bonus, ten points per level number, is added and does not
    // replace the score: level 17 ends at 171.
    game.score = 1;
    StartLevel();
    EXPECT_EQ(game.score, 1 + c.bonus);
    EXPECT_EQ(PlayedSlots(), std::vector<int>{12});
    EXPECT_EQ(game.ballCount, 7);
    EXPECT_EQ(game.speedLevel, 5);
    EXPECT_EQ(game.backdropSpeed, 3.0);
    EXPECT_EQ(game.bricks[9][19], 6);
    // Capsules still falling carry over into the new level.
    EXPECT_EQ(game.powerUps[10].active, 1);
    // The state still equals the seed after each of the three starts, so no ball positions were
    // drawn even though ballCount is 7.
    EXPECT_EQ(RandomState(), kPlaySeed);
  }
}

TEST_F(LevelStart, PastTheLastLevelTheGameEndsWithTheBonus) {
  // No map is there for level 31; none is read.
  SpoilPerLevelState();
  game.level = 31;
  game.score = 50;
  game.screen = Screen::Play;
  StartLevel();
  // The final bonus is a flat 2500 on top of the 50, not ten times the level.
  EXPECT_EQ(game.score, 2550);
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_EQ(game.ballCount, 7);
  EXPECT_EQ(game.initialBallCount, 7);
  EXPECT_EQ(game.speedLevel, 5);
  EXPECT_EQ(game.backdropSpeed, 3.0);
  EXPECT_EQ(IsLevelCleared(), 1);
  EXPECT_EQ(game.bricks[2][3], 0);
  EXPECT_TRUE(PlayedSlots().empty());
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

}  // namespace
