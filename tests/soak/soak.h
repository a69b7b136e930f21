// A long run of the real main loop on the headless host with random input
// across every screen, checking the game record's invariants after each frame.
#pragma once
#include <cstdint>
#include <string>

struct SoakResult {
  uint64_t frames = 0;
  uint64_t restarts = 0;  // quits (Escape, Q) after which the game was started again
  uint64_t playFrames = 0;
  uint64_t gameOvers = 0;
  uint64_t levelsStarted = 0;
  std::string firstFailure;  // empty when every check held
};

// Runs in the current folder, which must hold gfx/, sounds/ and maps/.
SoakResult RunSoak(uint64_t frames, uint32_t inputSeed);

// What must hold on the game record between frames, whatever the input: the
// first one broken, or "". playBegan: a game has reached the play screen.
std::string CheckInvariants(bool playBegan);
