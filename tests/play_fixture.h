// Shared set-up for the play-rule tests: a fresh record, a fresh headless
// machine, a seeded generator, effect buffers that tell the slots apart, and a
// scratch working folder for level maps.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/audio.h"
#include "platform/shared/random.h"
#include "tests/scratch_folder.h"

constexpr uint32_t kPlaySeed = 12345;

// One small buffer per effect slot, made once: the headless device keeps them.
inline void InstallEffectBuffers() {
  static SoundBuffer* made[kEffectSlots] = {};
  static bool ready = false;
  if (!ready) {
    SoundDevice* device = nullptr;
    DirectSoundCreate(&device);
    WaveFormat format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = 1;
    format.samplesPerSec = 11025;
    format.avgBytesPerSec = 11025;
    format.blockAlign = 1;
    format.bitsPerSample = 8;
    SoundBufferDesc desc;
    desc.bufferBytes = 16;
    desc.format = &format;
    for (SoundBuffer*& buffer : made) CreateSoundBuffer(device, &desc, &buffer);
    ready = true;
  }
  for (int32_t slot = 0; slot < kEffectSlots; ++slot) game.effectBuffers[slot] = made[slot];
}

// The effect slots played so far, in order.
inline std::vector<int> PlayedSlots() {
  std::vector<int> slots;
  for (const HeadlessPlay& play : HeadlessPlays()) {
    int found = -1;
    for (int slot = 0; slot < kEffectSlots; ++slot) {
      if (game.effectBuffers[slot] == play.buffer) found = slot;
    }
    slots.push_back(found);
  }
  return slots;
}

// The next n draws from a seed, without disturbing the generator's use later.
inline std::vector<int32_t> DrawsFrom(uint32_t seed, int n) {
  uint32_t saved = RandomState();
  SeedRandom(seed);
  std::vector<int32_t> draws;
  for (int i = 0; i < n; ++i) draws.push_back(Rand());
  SeedRandom(saved);
  return draws;
}

// The generator's state after n draws from a seed: tells how many draws a rule made.
inline uint32_t StateAfterDraws(uint32_t seed, int n) {
  uint32_t saved = RandomState();
  SeedRandom(seed);
  for (int i = 0; i < n; ++i) Rand();
  uint32_t state = RandomState();
  SeedRandom(saved);
  return state;
}

// A seed whose first draw satisfies the test, so a rule's one draw is known.
template <typename Predicate>
uint32_t SeedWhoseFirstDraw(Predicate holds) {
  for (uint32_t seed = 1;; ++seed) {
    if (holds(DrawsFrom(seed, 1)[0])) return seed;
  }
}

inline void PlaceBall(int32_t slot, double fx, double fy, double vx, double vy, int32_t piercing = 0) {
  game.balls.active[slot] = 1;
  game.balls.piercing[slot] = piercing;
  game.balls.fx[slot] = fx;
  game.balls.fy[slot] = fy;
  game.balls.x[slot] = static_cast<int32_t>(fx);
  game.balls.y[slot] = static_cast<int32_t>(fy);
  game.balls.vx[slot] = vx;
  game.balls.vy[slot] = vy;
}

inline void PlaceCapsule(int32_t slot, PowerUpKind kind, int32_t x, double y, double fallSpeed = 1.0) {
  PowerUp& capsule = game.powerUps[slot];
  capsule = PowerUp{};
  capsule.active = 1;
  capsule.kind = kind;
  capsule.x = x;
  capsule.y = y;
  capsule.fallSpeed = fallSpeed;
}

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game = GameState{};
    HeadlessReset();
    HeadlessClearPlays();
    InstallEffectBuffers();
    SeedRandom(kPlaySeed);
    scratch_.WithFolder("maps").Enter();
  }

  // Writes maps/<level>.map byte for byte (no line-break translation).
  void WriteMap(int32_t level, const std::string& bytes) {
    std::ofstream out(scratch_ / "maps" / (std::to_string(level) + ".map"), std::ios::binary);
    out << bytes;
  }

  // A map of 600 integers whose first 200 are the given cells in storage order.
  void WriteGridMap(int32_t level, const int32_t (&cells)[kGridColumns][kGridRows]) {
    std::string text;
    for (int32_t block = 0; block < 3; ++block) {
      for (int32_t column = 0; column < kGridColumns; ++column) {
        for (int32_t row = 0; row < kGridRows; ++row) {
          text += std::to_string(block == 0 ? cells[column][row] : 0);
          text += row + 1 == kGridRows ? "\r\n" : " ";
        }
      }
    }
    WriteMap(level, text);
  }

  ScratchFolder scratch_{"play"};
};
