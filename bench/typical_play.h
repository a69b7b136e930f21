// Frames of a real level being played with every ball slot in use, for the
// benchmarks of the physics and of the play screen.
#pragma once
#include <cstdint>
#include <vector>

#include "core/game_state.h"

constexpr int32_t kTopSpeed = 7;

struct PlaySnapshot {
  GameState state;
  uint32_t draws;  // the generator's state
};

// Reads the level from the prepared run folder, which becomes the working folder.
const std::vector<PlaySnapshot>& TypicalPlayFrames();
// Puts a snapshot back as the game record; pictures and surfaces are left out.
void RestorePlay(const PlaySnapshot& snapshot);
void RunPhysicsFrame();
