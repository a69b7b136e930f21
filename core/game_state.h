// The one record that holds every variable of the game. Every subsystem reads
// and writes its fields directly; the comments say what changes them.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "platform/shared/audio.h"
#include "platform/shared/surface.h"

enum class Screen : int32_t {
  Menu = 0,
  Play = 1,
  Help = 2,
  HighScores = 3,
  GameOver = 4,
};

enum class PowerUpKind : int32_t {
  None = 0,
  BallsPlus2 = 1,
  BallsPlus5 = 2,
  Faster = 3,
  Slower = 4,
  DBall = 5,  // the piercing ball
  Life = 6,
};

// Index into effectBuffers. Slots 1 to 7 sound for brick codes 1 to 7 (codes
// above 7 share slot 7); 8 and 9 are never loaded.
enum class EffectSlot : int32_t {
  Spare = 0,
  Brick1 = 1,
  Brick7 = 7,
  PowerUp = 10,
  Paddle = 11,
  Level = 12,
};

enum class NameEntryState : int32_t {
  Typing = 0,
  NoHighScore = -1,
  Saved = -2,
};

constexpr int32_t kTileWidth = 32;
constexpr int32_t kTileHeight = 32;
constexpr int32_t kBrickWidth = 64;
constexpr int32_t kBrickHeight = 16;
// The ball is a square; the paddle, like a brick, is 64 x 16.
constexpr int32_t kBallSize = 8;
constexpr int32_t kPaddleWidth = 64;
constexpr int32_t kPaddleHeight = 16;
constexpr int32_t kGridColumns = 10;
constexpr int32_t kGridRows = 20;
constexpr int32_t kMaxBalls = 100;
constexpr int32_t kMaxPowerUps = 50;
constexpr int32_t kEffectSlots = 13;
constexpr int32_t kBackdropLayers = 3;
// The speed level is the number of physics passes in a frame; the status line
// names each level.
constexpr int32_t kSlowestSpeedLevel = 3;
constexpr int32_t kSlowSpeedLevel = 4;
constexpr int32_t kRegularSpeedLevel = 5;
constexpr int32_t kFastSpeedLevel = 6;
constexpr int32_t kFastestSpeedLevel = 7;
constexpr int32_t kHelpLines = 60;
constexpr int32_t kHelpColumns = 80;
constexpr int32_t kScoreLines = 20;
constexpr int32_t kScoreColumns = 80;
constexpr int32_t kGameOverMessageSize = 60;
constexpr int32_t kNameSize = 200;
constexpr int32_t kPowerUpLabelSize = 16;

// The ball pool as parallel arrays, one entry per slot.
struct BallPool {
  int32_t active[kMaxBalls];
  int32_t piercing[kMaxBalls];
  int32_t x[kMaxBalls];  // fx truncated toward zero
  int32_t y[kMaxBalls];  // fy truncated toward zero
  double fx[kMaxBalls];
  double fy[kMaxBalls];
  double vx[kMaxBalls];  // pixels per physics pass; positive is rightward
  double vy[kMaxBalls];  // negative is upward
};

struct PowerUp {
  int32_t x;
  double y;
  PowerUpKind kind;
  double fallSpeed;
  char label[kPowerUpLabelSize];
  int32_t active;
};

// Fixed fields: frameIntervalMs, tileWidth, tileHeight, paddleY, ballSpeed,
// brickWidth, brickHeight, gridColumns and gridRows are never written by the
// game. They stay fields because the record is laid out as the rules name it
// and the code reads them from it; nothing guards against their changing, and
// the collision probes divide by the brick size's constants for speed.
struct GameState {
  // Screen and frame clock (main loop).
  Screen screen = Screen::Menu;
  int32_t displayActive = 1;
  int32_t frameIntervalMs = 20;
  uint32_t timeAccumulator = 0;
  uint32_t lastFrameTime = 0;
  Window* mainWindow = nullptr;

  // Display and images (render/display).
  DirectDraw* directDraw = nullptr;
  Surface* frontSurface = nullptr;
  Surface* backBuffer = nullptr;
  Surface* blankImage = nullptr;
  Surface* logoImage = nullptr;
  Surface* lettersImage = nullptr;
  Surface* numbersImage = nullptr;
  Surface* bricksImage = nullptr;
  Surface* ballImage = nullptr;
  Surface* ball2Image = nullptr;  // the piercing ball
  Surface* paddleImage = nullptr;
  Surface* cursorImage = nullptr;
  Surface* powerUpImage = nullptr;
  Surface* backdropImage1 = nullptr;
  Surface* backdropImage2 = nullptr;
  Surface* backdropImage3 = nullptr;
  Rect screenRect = {0, 0, kScreenWidth, kScreenHeight};
  int32_t tileWidth = kTileWidth;
  int32_t tileHeight = kTileHeight;

  // Sound (sound/sound).
  SoundDevice* directSound = nullptr;
  SoundBuffer* effectBuffers[kEffectSlots] = {};

  // Play (play/).
  int32_t level = 1;
  int32_t lives = 3;
  int32_t score = 0;
  int32_t speedLevel = kRegularSpeedLevel;
  int32_t paddleX = 300;
  int32_t paddleY = 450;
  double paddleDrift = 0.0;
  double ballSpeed = 2.0;
  int32_t brickWidth = kBrickWidth;
  int32_t brickHeight = kBrickHeight;
  int32_t gridColumns = kGridColumns;
  int32_t gridRows = kGridRows;
  int32_t bricks[kGridColumns][kGridRows] = {};  // bricks[column][row]: stored column by column
  int32_t ballCount = 0;
  int32_t initialBallCount = 0;
  BallPool balls = {};
  PowerUp powerUps[kMaxPowerUps] = {};

  // Backdrop and status line (render/).
  double backdropSpeed = 3.0;
  int32_t layerOffsetY[kBackdropLayers] = {480, 480, 480};
  double layerPosY[kBackdropLayers] = {480.0, 480.0, 480.0};
  int32_t layerOffsetX[kBackdropLayers] = {480, 480, 480};
  double layerPosX[kBackdropLayers] = {480.0, 480.0, 480.0};
  int32_t hudColour = 1;  // the colour row of the status line's values
  int32_t hudColourTimer = 0;

  // Front-end screens (screens/).
  char helpText[kHelpLines][kHelpColumns] = {};
  int32_t helpColumn = 0;
  int32_t helpLine = 0;
  int32_t helpLoaded = 0;
  char scoreLines[kScoreLines][kScoreColumns] = {};
  int32_t scoreColumn = 0;
  int32_t scoreLine = 0;
  int32_t scoresLoaded = 0;
  int32_t highScoreRank = -1;
  char gameOverMessage[kGameOverMessageSize] = {};
  int32_t rankChecked = 0;
  NameEntryState nameEntryState = NameEntryState::Typing;
  int32_t scoreSaved = 0;
  char nameBuffer[kNameSize] = {};
  char enteredName[kNameSize] = {};
  int32_t nameCursor = 0;
  int32_t nameEntryActive = 0;
  // 1 once Enter and Space have both been up while the game-over prompt
  // showed, so that a press of either may leave the screen.
  int32_t continueKeysReleased = 0;
};

extern GameState game;

// Source rectangle of every blank-tile copy, set during static initialisation
// from the initial tile size.
extern const Rect BlankTileRect;
