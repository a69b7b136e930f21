#include "play/level.h"

#include <cstdio>

#include "core/game_state.h"
#include "core/system.h"
#include "platform/shared/text_stream.h"
#include "play/balls.h"
#include "sound/sound.h"

namespace {

constexpr int32_t kStartSpeedLevel = kRegularSpeedLevel;
constexpr double kStartBackdropSpeed = 3.0;
constexpr int32_t kCompletionBonus = 2500;
constexpr int32_t kLevelBonusPerLevel = 10;
// A map holds three blocks of 200 integers; only the first is the brick field,
// the other two are read and dropped so the file format stays as it was made.
constexpr int32_t kMapBlocks = 3;
constexpr const char* kMissingMapText = "Unable to load map -- quitting";
// MapReadsWhatAMapHolds: room for every number of a map with spacing to
// spare, many times the maps as made; the rest of a longer file is not read,
// so a map of any length loads in well under a frame.
constexpr size_t kMapBytesPerNumber = 64;
constexpr size_t kMapReadLimit = kMapBlocks * kGridColumns * kGridRows * kMapBytesPerNumber;

// Every level is done: the game ends on an empty field, with a bonus.
void EndCompletedGame() {
  game.score += kCompletionBonus;
  game.screen = Screen::GameOver;
}

}  // namespace

void LoadLevelMap(int32_t level) {
  char path[32];
  std::snprintf(path, sizeof path, "maps/%d.map", level);
  TextStream* stream = OpenTextStream(path, "r");
  if (stream == nullptr) {
    ShowError(kMissingMapText);
    ReleaseDevices();
  }
  LimitTextReading(stream, kMapReadLimit);
  // A failed read keeps the last value, so a short or damaged map repeats its
  // last good integer. MapNumbersSaturate: a map with no integer at all gives
  // empty cells.
  int32_t value = kNoBrick;
  for (int32_t block = 0; block < kMapBlocks; ++block) {
    for (int32_t column = 0; column < kGridColumns; ++column) {
      for (int32_t row = 0; row < kGridRows; ++row) {
        ReadTextInt(stream, &value);
        if (block == 0) game.bricks[column][row] = value;
      }
    }
  }
  CloseTextStream(stream);
}

void StartLevel() {
  game.ballCount = kBallsPerLevel;
  game.initialBallCount = kBallsPerLevel;
  game.speedLevel = kStartSpeedLevel;
  game.backdropSpeed = kStartBackdropSpeed;
  for (int32_t column = 0; column < game.gridColumns; ++column) {
    for (int32_t row = 0; row < game.gridRows; ++row) game.bricks[column][row] = kNoBrick;
  }

  if (game.level > kLastLevel) {
    EndCompletedGame();
    return;
  }

  LoadLevelMap(game.level);

  if (game.level != 1) {
    // The caller launches this level's balls. CapsulesCaughtOnlyByBalls:
    // capsules still falling carry over.
    PlayEffect(EffectSlot::Level);
    game.score += game.level * kLevelBonusPerLevel;
    return;
  }

  // A fresh game: launch its balls here and drop any capsules of the old one.
  // The piercing flags of these slots are kept as they are; no piercing ball
  // ever lives below slot 7.
  for (int32_t slot = 0; slot < game.initialBallCount; ++slot) LaunchBall(slot, game.balls.piercing[slot]);
  for (PowerUp& powerUp : game.powerUps) powerUp.active = 0;
}

int32_t IsLevelCleared() {
  for (int32_t column = 0; column < game.gridColumns; ++column) {
    for (int32_t row = 0; row < game.gridRows; ++row) {
      if (IsBrickCode(game.bricks[column][row])) return 0;
    }
  }
  return 1;
}
