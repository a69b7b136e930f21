/*
 * Folds chosen fields of the game record into one 64-bit number, so that replay runs can be
 * compared. DigestGameState feeds a fresh Digest in a fixed order and ends with the random
 * generator's state; Add passes a field's raw bytes to Bytes, which updates the running value.
 * Reordering, adding or resizing a field therefore changes the digests even if play is unchanged.
 */
#include "tests/replay/digest.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/shared/random.h"

namespace {

// FNV-1a over the fields themselves, never over padding or device handles.
struct Digest {
  uint64_t value = 1469598103934665603ull;
  void Bytes(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& field) {
    // Arrays go in whole, but a struct passed here would bring its padding along.
    Bytes(&field, sizeof field);
  }
};

}  // namespace

uint64_t DigestGameState() {
  Digest d;
  d.Add(game.screen);
  d.Add(game.displayActive);
  d.Add(game.timeAccumulator);
  d.Add(game.lastFrameTime);
  d.Add(game.level);
  d.Add(game.lives);
  d.Add(game.score);
  d.Add(game.speedLevel);
  d.Add(game.paddleX);
  d.Add(game.paddleY);
  d.Add(game.paddleDrift);
  d.Add(game.bricks);
  d.Add(game.ballCount);
  d.Add(game.initialBallCount);
  d.Add(game.balls);  // parallel arrays of plain numbers: no padding
  // Added member by member, which keeps any gaps between members out of the digest.
  for (const PowerUp& p : game.powerUps) {
    d.Add(p.x);
    d.Add(p.y);
    d.Add(p.kind);
    d.Add(p.fallSpeed);
    d.Add(p.label);
    d.Add(p.active);
  }
  d.Add(game.backdropSpeed);
  d.Add(game.layerOffsetY);
  d.Add(game.layerPosY);
  d.Add(game.layerOffsetX);
  d.Add(game.layerPosX);
  d.Add(game.hudColour);
  d.Add(game.hudColourTimer);
  d.Add(game.helpText);
  d.Add(game.helpColumn);
  d.Add(game.helpLine);
  d.Add(game.helpLoaded);
  d.Add(game.scoreLines);
  d.Add(game.scoreColumn);
  d.Add(game.scoreLine);
  d.Add(game.scoresLoaded);
  d.Add(game.highScoreRank);
  d.Add(game.gameOverMessage);
  d.Add(game.rankChecked);
  d.Add(game.nameEntryState);
  d.Add(game.scoreSaved);
  d.Add(game.nameBuffer);
  d.Add(game.enteredName);
  d.Add(game.nameCursor);
  d.Add(game.nameEntryActive);
  uint32_t random = RandomState();
  d.Add(random);
  return d.value;
}
