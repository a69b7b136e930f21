// The ten-place table in maps/scores.file, and the screen that shows it.
#pragma once
#include <cstdint>

constexpr int32_t kHighScorePlaces = 10;
// A name holds at most 29 characters and its end mark.
constexpr int32_t kHighScoreNameSize = 30;

struct HighScoreEntry {
  char name[kHighScoreNameSize];
  int32_t score;
};

// Reads the table in place order. Places that the file does not hold (it is
// missing, short, or a score cannot be read) come back empty: no name, score 0.
void ReadHighScoreTable(HighScoreEntry table[kHighScorePlaces]);

// Puts name and the current score at place (1 to 10), moving the places below
// down by one, and rewrites the file. A rewrite that fails leaves the old file.
void InsertHighScore(const char* name, int32_t place);
void HighScoresTick();
