// The ten-place table in maps/scores.file: its format, its reading, and its
// rewrite under a lock. The high-score screen shows it and game over adds to it.
#pragma once
#include <cstdint>

constexpr const char* kScoresFile = "maps/scores.file";
// An entry line is a name, this mark, then the score.
constexpr char kNameEnd = ' ';
// Marks the end of the table; nothing after it is read or shown.
constexpr int kTableTerminator = 0xA9;

constexpr int32_t kHighScorePlaces = 10;
// A name holds at most 29 characters and its end mark.
constexpr int32_t kHighScoreNameSize = 30;

struct HighScoreEntry {
  char name[kHighScoreNameSize];
  int32_t score;
};

// Reads the table in place order. Places that the file does not hold (it is
// missing, short, or a score cannot be read) come back empty: no name, score 0.
// UnreadableTableIsNoEmptyTable: false when a table is there but could not be
// read (another program holds it, it is not ours to read, a read failed); its
// places then come back empty too, but stand for nothing.
bool ReadHighScoreTable(HighScoreEntry table[kHighScorePlaces]);

// NeedsAStrictlyGreaterScore: the place (1 to 10) a score earns in the table,
// the first whose score it beats; -1 when it beats none. Equal scores keep
// their place.
int32_t PlaceEarnedBy(const HighScoreEntry table[kHighScorePlaces], int32_t score);

// What became of a save.
enum class HighScoreSave {
  Saved,    // the entry is in the table, at the place its score earns there now
  NoPlace,  // other games saved ten better scores meanwhile; their table stays
  Failed,   // the table could not be rewritten; the old one stays as it was
};
// PlaceFoundUnderTheLock: puts name with score into the table at the place the
// score earns in the table as it is now, read under the rewrite lock, moves
// the places below down by one and rewrites the file; so however many games
// save at once, the table stays sorted and holds the best ten.
// SavesWithoutLocksWhereNoneExist: on a file system that has no locks the
// table is still rewritten, without one. Everything else that stops the
// rewrite (the lock held past its wait, a full disk, a link that leads nowhere
// or loops, a folder that cannot be written) is Failed.
HighScoreSave InsertHighScore(const char* name, int32_t score);
