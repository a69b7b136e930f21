// Entry points that feed one input to one reader of outside data, the way the
// game itself meets that data: the input is written to the file the game
// reads, in a private scratch folder, and the game's own routine reads it.
// Shared by the fuzz targets and by the replay of kept inputs in the test suite.
#pragma once
#include <cstddef>
#include <cstdint>

// Makes the scratch folder (with gfx/, sounds/ and maps/), moves into it and
// brings up the window, display and sound device on the headless host.
// Idempotent. Returns false when the folder cannot be made.
bool PrepareFuzzFolder();
// Back to the folder the process started in; the scratch folder is removed.
void LeaveFuzzFolder();

// Each returns null when the reader behaved, or a short description of the
// broken promise (a crash or an overrun shows itself through the sanitizers).
using FuzzEntry = const char* (*)(const uint8_t* data, size_t size);

const char* FuzzBitmap(const uint8_t* data, size_t size);
const char* FuzzWave(const uint8_t* data, size_t size);
const char* FuzzLevelMap(const uint8_t* data, size_t size);
const char* FuzzScoreTable(const uint8_t* data, size_t size);
const char* FuzzHelpText(const uint8_t* data, size_t size);
const char* FuzzPlay(const uint8_t* data, size_t size);

struct FuzzReader {
  const char* name;  // also the folder of its kept inputs and seeds
  FuzzEntry entry;
};

inline constexpr FuzzReader kFuzzReaders[] = {
    {"bitmap", FuzzBitmap},     {"wave", FuzzWave},     {"map", FuzzLevelMap},
    {"scores", FuzzScoreTable}, {"help", FuzzHelpText}, {"play", FuzzPlay},
};
