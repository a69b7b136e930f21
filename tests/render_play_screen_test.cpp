// One composed play frame, read back at pixels that show each step and the
// order in which the steps cover one another.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/random.h"
#include "play/play_tick.h"
#include "render/play_screen.h"
#include "render_surfaces.h"

namespace {

constexpr uint16_t kTile = 11;
constexpr uint16_t kStrip0 = 100;  // strip s is filled with kStrip0 + s
constexpr uint16_t kBall = 200;
constexpr uint16_t kBall2 = 201;
constexpr uint16_t kPaddle = 300;
constexpr uint16_t kCapsule = 400;

class RenderPlayScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game = GameState{};
    game.backBuffer = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    game.frontSurface = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    game.blankImage = surfaces.MakeFilled(32, 32, kTile);
    for (Surface** layer : {&game.backdropImage1, &game.backdropImage2, &game.backdropImage3}) {
      *layer = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
      KeyBlack(*layer);
    }
    game.bricksImage = surfaces.Make(64, 160);
    for (size_t i = 0; i < game.bricksImage->pixels.size(); ++i) {
      game.bricksImage->pixels[i] = static_cast<uint16_t>(kStrip0 + i / (64 * 16));
    }
    game.ballImage = surfaces.MakeFilled(8, 8, kBall);
    game.ballImage->pixels[0] = 0;  // a black corner: balls are copied opaque, so it shows
    KeyBlack(game.ballImage);
    game.ball2Image = surfaces.MakeFilled(8, 8, kBall2);
    game.paddleImage = surfaces.MakeFilled(64, 16, kPaddle);
    game.powerUpImage = surfaces.MakeFilled(64, 16, kCapsule);
    game.powerUpImage->pixels[0] = 0;  // the capsule's key shows what is beneath
    KeyBlack(game.powerUpImage);
    game.lettersImage = surfaces.MakeNumbered(752, 80);
    game.numbersImage = surfaces.MakeNumbered(40, 80);
    KeyBlack(game.lettersImage);
    KeyBlack(game.numbersImage);
  }
  void TearDown() override { game = GameState{}; }

  static uint16_t At(int x, int y) { return PixelAt(game.backBuffer, x, y); }
  // Top-left pixel of a letter cell, and any pixel of a digit cell.
  uint16_t Letter(char c, int row, int dx = 0, int dy = 0) const {
    return PixelAt(game.lettersImage, (c - 33) * 8 + dx, (row - 1) * 8 + dy);
  }
  uint16_t Digit(int d, int row, int dx = 0, int dy = 0) const {
    return PixelAt(game.numbersImage, d * 4 + dx, (row - 1) * 8 + dy);
  }

  static void AddBall(int slot, int x, int y, int active, int piercing) {
    game.balls.x[slot] = x;
    game.balls.y[slot] = y;
    game.balls.active[slot] = active;
    game.balls.piercing[slot] = piercing;
  }
  static void AddCapsule(int slot, int x, double y, const char* label) {
    PowerUp& capsule = game.powerUps[slot];
    capsule.x = x;
    capsule.y = y;
    capsule.active = 1;
    std::strncpy(capsule.label, label, sizeof capsule.label);
  }

  TestSurfaces surfaces;
};

TEST_F(RenderPlayScreen, ComposedFrame) {
  game.bricks[0][0] = 1;
  game.bricks[2][5] = 3;
  game.bricks[9][19] = 11;       // not a brick
  game.bricks[8][19] = INT_MIN;  // not a brick either, and must not wrap onto the sheet
  game.ballCount = 4;
  AddBall(0, 100, 300, 1, 0);
  AddBall(1, 200, 300, 1, 1);
  AddBall(2, 300, 300, 0, 0);  // inactive
  AddBall(3, 305, 452, 1, 0);  // under the paddle
  AddBall(4, 400, 300, 1, 0);  // beyond ballCount
  game.paddleX = 300;
  AddCapsule(0, 128, 464.75, "LIFE");
  AddCapsule(1, 400, 465.0, "BALLS+2");
  game.level = 12;
  game.lives = 0;
  game.score = 345;
  game.speedLevel = 5;
  game.hudColour = 2;

  DrawPlayScreen();

  EXPECT_EQ(At(639, 479), kTile);
  EXPECT_EQ(At(2, 2), kStrip0);  // strip 0 for code 1, left of the status text
  EXPECT_EQ(At(2 * 64 + 10, 5 * 16 + 8), kStrip0 + 2);
  EXPECT_EQ(At(9 * 64 + 10, 19 * 16 + 8), kTile);
  EXPECT_EQ(At(8 * 64 + 10, 19 * 16 + 8), kTile);

  EXPECT_EQ(At(100, 300), 0);  // the ball's black corner, copied opaque
  EXPECT_EQ(At(107, 307), kBall);
  EXPECT_EQ(At(200, 300), kBall2);
  EXPECT_EQ(At(300, 300), kTile);
  EXPECT_EQ(At(400, 300), kTile);
  EXPECT_EQ(At(306, 453), kPaddle);  // the paddle covers the ball
  EXPECT_EQ(At(363, 465), kPaddle);
  EXPECT_EQ(At(364, 465), kTile);

  // The status line, over the top row of bricks.
  EXPECT_EQ(At(20, 4), Letter('L', 1));
  EXPECT_EQ(At(70, 4), Digit(1, 2));
  EXPECT_EQ(At(77, 11), Digit(2, 2, 3, 7));
  EXPECT_EQ(At(150, 4), Digit(0, 2));
  EXPECT_EQ(At(154, 4), kTile);
  EXPECT_EQ(At(256, 4), Letter('F', 1));
  EXPECT_EQ(At(600, 4), Digit(3, 2));
  EXPECT_EQ(At(611, 11), Digit(5, 2, 3, 7));
  EXPECT_EQ(At(430, 4), Letter('S', 1));
  EXPECT_EQ(At(480, 4), Letter('R', 2));
  EXPECT_EQ(At(535, 11), Letter('R', 2, 7, 7));  // last letter of REGULAR

  // A capsule at y 464.75 is whole; at 465.0 its picture would pass 480 and is dropped, not its label.
  EXPECT_EQ(At(128, 464), kTile);  // keyed corner
  EXPECT_EQ(At(191, 479), kCapsule);
  EXPECT_EQ(At(144, 468), Letter('L', 1));  // "LIFE" centred: 128 + 32 - 16
  EXPECT_EQ(At(402, 466), kTile);
  EXPECT_EQ(At(404, 469), Letter('B', 1));  // "BALLS+2": 400 + 32 - 28

  EXPECT_EQ(game.frontSurface->pixels, game.backBuffer->pixels);
}

TEST_F(RenderPlayScreen, SpeedWordStartsAtTheSamePlaceWhateverItsLength) {
  struct Case {
    int32_t speedLevel;
    const char* word;
  };
  for (Case c : {Case{3, "SLOWEST"}, Case{4, "SLOW"}, Case{5, "REGULAR"}, Case{6, "FAST"}, Case{7, "FASTEST"},
                 Case{2, ""}, Case{8, ""}}) {
    SCOPED_TRACE(c.speedLevel);
    game.speedLevel = c.speedLevel;
    game.hudColour = 6;
    DrawPlayScreen();
    const int length = static_cast<int>(std::strlen(c.word));
    for (int i = 0; i < length; ++i) EXPECT_EQ(At(480 + 8 * i, 4), Letter(c.word[i], 6)) << i;
    EXPECT_EQ(At(480 + 8 * length, 4), kTile);
  }
}

// The frame shows the ball where it stood before this frame's passes moved it.
TEST_F(RenderPlayScreen, DrawBeforeMoveShowsTheBallWhereTheLastFrameLeftIt) {
  HeadlessReset();
  game.screen = Screen::Play;
  game.bricks[0][0] = 1;  // a brick left, so the level is not cleared
  game.ballCount = 1;
  AddBall(0, 100, 300, 1, 0);
  game.balls.fx[0] = 100.0;
  game.balls.fy[0] = 300.0;
  game.balls.vx[0] = 4.0;
  game.balls.vy[0] = -4.0;
  PlayTick();
  EXPECT_EQ(At(101, 301), kBall);
  EXPECT_EQ(game.balls.x[0], 100 + 4 * game.speedLevel);
  EXPECT_NE(At(101 + 4 * game.speedLevel, 301 - 4 * game.speedLevel), kBall);
}

TEST_F(RenderPlayScreen, StatusNumberLimitsNegativeScoreLeavesItsPlaceEmpty) {
  game.score = -40;
  DrawPlayScreen();
  EXPECT_EQ(At(600, 4), kTile);
}

TEST_F(RenderPlayScreen, LabelFillingItsBufferIsNotReadPast) {
  PowerUp& capsule = game.powerUps[0];
  capsule.active = 1;
  capsule.x = 100;
  capsule.y = 200.0;
  std::memset(capsule.label, 'A', sizeof capsule.label);  // no NUL: the next bytes are not text
  DrawPlayScreen();
  const int left = 100 + 32 - 4 * 16;  // centred on sixteen characters, not more
  EXPECT_EQ(At(left + 8 * 15, 204), Letter('A', 1));
  EXPECT_EQ(At(left + 8 * 16, 204), kTile);
}

// Hand-worked steps of the generator, so the test does not lean on Rand itself.
int32_t NextRandom(uint32_t* state) {
  *state = *state * 214013u + 2531011u;
  return static_cast<int32_t>((*state >> 16) & 32767u);
}

TEST_F(RenderPlayScreen, StatusColourChangesOnlyEveryFiftyFirstFrame) {
  const int32_t rows[3] = {1, 2, 6};
  bool seen[3] = {};
  for (uint32_t seed = 0; seed < 12; ++seed) {
    game.hudColour = 1;
    game.hudColourTimer = 0;
    SeedRandom(seed);
    for (int frame = 1; frame <= 50; ++frame) DrawPlayScreen();
    EXPECT_EQ(game.hudColourTimer, 50);
    EXPECT_EQ(game.hudColour, 1);
    EXPECT_EQ(RandomState(), seed);  // no draw was made

    uint32_t state = seed;
    const int32_t pick = NextRandom(&state) % 3;
    seen[pick] = true;
    DrawPlayScreen();
    EXPECT_EQ(game.hudColourTimer, 0);
    EXPECT_EQ(game.hudColour, rows[pick]);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

}  // namespace
