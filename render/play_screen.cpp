// One play frame: tiles, backdrop, bricks, balls, paddle, status line and
// capsules, each drawn over the ones before, then shown.
#include "render/play_screen.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/shared/random.h"
#include "render/backdrop.h"
#include "render/cell_rect.h"
#include "render/display.h"
#include "render/text.h"
#include "render/text_internal.h"

namespace {

constexpr int32_t kCapsuleWidth = 64;
constexpr int32_t kCapsuleHeight = 16;
constexpr int32_t kLabelInset = 4;      // label top below the capsule top
constexpr int32_t kLabelHalfGlyph = 4;  // half of an 8-pixel character
constexpr int32_t kTextScale = 4;       // 8-pixel characters
constexpr int32_t kDigitWidth = 4;
constexpr int32_t kLabelRow = 1;
constexpr int32_t kStatusY = 4;
constexpr int32_t kHudColourFrames = 50;  // a new pick once the timer passes this

// The status values cycle through these colour rows (hudColour), drawn by
// (Rand() mod 3).
constexpr int32_t kHudColours[3] = {1, 2, 6};

const char* SpeedWord(int32_t speedLevel) {
  switch (speedLevel) {
    case kSlowestSpeedLevel: return "SLOWEST";
    case kSlowSpeedLevel: return "SLOW";
    case kRegularSpeedLevel: return "REGULAR";
    case kFastSpeedLevel: return "FAST";
    case kFastestSpeedLevel: return "FASTEST";
    default: return nullptr;
  }
}

void UpdateHudColour() {
  ++game.hudColourTimer;
  if (game.hudColourTimer > kHudColourFrames) {
    game.hudColourTimer = 0;
    game.hudColour = kHudColours[Rand() % 3];
  }
}

void DrawStatusLine() {
  DrawString("LEVEL:", 20, kStatusY, 1, kTextScale);
  DrawNumber(game.level, 70, kStatusY, game.hudColour, kDigitWidth);
  DrawString("LIVES:", 100, kStatusY, 1, kTextScale);
  DrawNumber(game.lives, 150, kStatusY, game.hudColour, kDigitWidth);
  DrawString("F1-MENU ESC-QUIT", 256, kStatusY, 1, kTextScale);
  DrawString("SCORE:", 550, kStatusY, 1, kTextScale);
  DrawNumber(game.score, 600, kStatusY, game.hudColour, kDigitWidth);
  DrawString("SPEED:", 430, kStatusY, 1, kTextScale);
  if (const char* word = SpeedWord(game.speedLevel)) DrawString(word, 480, kStatusY, game.hudColour, kTextScale);
}

}  // namespace

void DrawBrick(int32_t strip, int32_t x, int32_t y) {
  const int64_t top = static_cast<int64_t>(strip) * game.brickHeight;
  BltCell(game.backBuffer, x, y, static_cast<int64_t>(x) + game.brickWidth, static_cast<int64_t>(y) + game.brickHeight,
          game.bricksImage, 0, top, game.brickWidth, top + game.brickHeight, 0);
}

void DrawBall(int32_t slot) {
  if (slot < 0 || slot >= kMaxBalls) return;
  Surface* image = game.balls.piercing[slot] == 1 ? game.ball2Image : game.ballImage;
  const int64_t x = game.balls.x[slot];
  const int64_t y = game.balls.y[slot];
  // Opaque although the ball pictures carry a key: their black corners show.
  BltCell(game.backBuffer, x, y, x + kBallSize, y + kBallSize, image, 0, 0, kBallSize, kBallSize, 0);
}

void DrawPaddle() {
  const int64_t x = game.paddleX;
  const int64_t y = game.paddleY;
  BltCell(game.backBuffer, x, y, x + kPaddleWidth, y + kPaddleHeight, game.paddleImage, 0, 0, kPaddleWidth,
          kPaddleHeight, 0);
}

void DrawPowerUps() {
  for (const PowerUp& capsule : game.powerUps) {
    if (capsule.active != 1) continue;
    const int64_t x = capsule.x;
    const int64_t top = static_cast<int64_t>(capsule.y);
    BltCell(game.backBuffer, x, top, x + kCapsuleWidth, top + kCapsuleHeight, game.powerUpImage, 0, 0, kCapsuleWidth,
            kCapsuleHeight, DDBLT_KEYSRC);
    // A label that fills its whole buffer has no NUL; it must not be read past.
    const int32_t length = static_cast<int32_t>(strnlen(capsule.label, sizeof capsule.label));
    const int64_t labelX = x + kCapsuleWidth / 2 - kLabelHalfGlyph * static_cast<int64_t>(length);
    Rect where;
    if (!MakeCellRect(labelX, top + kLabelInset, labelX, top + kLabelInset, &where)) continue;
    DrawStringOfLength(capsule.label, length, where.left, where.top, kLabelRow, kTextScale);
  }
}

void DrawPlayScreen() {
  DrawBackgroundTiles();
  DrawBackdrop();
  for (int32_t column = 0; column < game.gridColumns; ++column) {
    for (int32_t row = 0; row < game.gridRows; ++row) {
      // Wrapping subtraction: any code outside 1 to 10, even the lowest,
      // gives a strip off the sheet, which draws nothing.
      const int32_t strip = static_cast<int32_t>(static_cast<uint32_t>(game.bricks[column][row]) - 1u);
      DrawBrick(strip, column * game.brickWidth, row * game.brickHeight);
    }
  }
  for (int32_t slot = 0; slot < game.ballCount && slot < kMaxBalls; ++slot) {
    if (game.balls.active[slot] == 1) DrawBall(slot);
  }
  UpdateHudColour();
  DrawPaddle();
  DrawStatusLine();
  DrawPowerUps();
  PresentFrame();
}
