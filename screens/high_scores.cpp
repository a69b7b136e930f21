#include "screens/high_scores.h"

#include <cstdio>
#include <cstring>

#include "core/game_state.h"
#include "platform/os_file.h"
#include "platform/text_stream.h"
#include "render/text.h"
#include "screens/front_end.h"

namespace {

constexpr const char* kScoresFile = "maps/scores.file";
constexpr char kLineBreak = '\n';
constexpr char kNameEnd = ' ';
// Marks the end of the table; nothing after it is shown.
constexpr int kTableTerminator = 0xA9;
constexpr const char* kTerminatorLine = "\xA9\n";
// The most characters read for one name, the line break before it included.
constexpr int32_t kNameReadLimit = 30;
constexpr int32_t kNameMaxLength = kHighScoreNameSize - 1;
// "%s %d\n" with a 29-character name and the longest score.
constexpr int32_t kEntryLineSize = kHighScoreNameSize + 16;
// DamagedFilesGiveEmptyPlaces: the most bytes one entry may take from the
// file, several times what the game writes, so an odd file of any length is
// read in well under a frame; past it the entry reads as if the file ended.
constexpr size_t kEntryReadLimit = 256;

// Every byte the screen reads fills a cell or ends a line, and a line break
// may take two bytes, so this covers a full grid.
constexpr size_t kScreenReadLimit = size_t{2} * kScoreLines * (kScoreColumns + 1);

// PadsNamesToTheScoreColumn: the screen pads every name to this column, so
// scores line up under SCORE.
constexpr int32_t kScoreColumn = 25;

constexpr int32_t kTitleX = 276;
constexpr int32_t kTitleY = 25;
constexpr int32_t kHeaderX = 200;
constexpr int32_t kHeaderY = 100;
constexpr int32_t kTableX = 200;
constexpr int32_t kTableTop = 120;
constexpr int32_t kTableLineSpacing = 10;

// One entry: the name up to a space, then a "%d" score. Returns false when the
// score cannot be read, so the caller treats the rest of the file as absent.
// DamagedFilesGiveEmptyPlaces: the places not read stay empty.
bool ReadHighScoreEntry(TextStream* stream, HighScoreEntry* entry) {
  LimitTextReading(stream, kEntryReadLimit);
  int32_t length = 0;
  bool ended = false;
  for (int32_t read = 0; read < kNameReadLimit; ++read) {
    int c = ReadTextChar(stream);
    if (c == kEndOfText) return false;
    if (c == kNameEnd) {
      ended = true;
      break;
    }
    if (c == kLineBreak) continue;
    // A longer name than the table holds is cut, never stored past its end.
    if (length < kNameMaxLength) entry->name[length++] = static_cast<char>(c);
  }
  entry->name[length] = '\0';
  if (!ended) {
    // Skip the rest of an overlong name so its score is still found.
    for (;;) {
      int c = ReadTextChar(stream);
      if (c == kEndOfText) return false;
      if (c == kNameEnd || c == kLineBreak) break;
    }
  }
  // EntryCutReadsAsTheEnd: a score cut off by the bound could be a shorter
  // number than the one written, so an entry that does not fit is no entry.
  return ReadTextInt(stream, &entry->score) && !TextReadingLimitMet(stream);
}

bool WriteHighScoreTable(const HighScoreEntry table[kHighScorePlaces]) {
  TextStream* stream = OpenTextStreamForReplace(kScoresFile);
  if (stream == nullptr) return false;
  bool written = true;
  for (int32_t place = 0; place < kHighScorePlaces && written; ++place) {
    char line[kEntryLineSize];
    int length = snprintf(line, sizeof line, "%s %d\n", table[place].name, table[place].score);
    written = length > 0 && WriteText(stream, line, static_cast<size_t>(length));
  }
  if (written) written = WriteText(stream, kTerminatorLine, strlen(kTerminatorLine));
  // TableSurvives: commit refuses, and removes the new file, after any failed
  // write.
  return CommitTextStream(stream) && written;
}

// Byte by byte into the grid, each name padded to the score column.
// ScreenReadsOnlyWhatItShows: reading ends once the grid is full, line breaks
// included, so a file of any length costs no more than the screen holds.
void ReadScoresForScreen() {
  TextStream* stream = OpenTextStream(kScoresFile, "r");
  LimitTextReading(stream, kScreenReadLimit);
  for (;;) {
    int byte = ReadTextChar(stream);
    if (byte == kEndOfText) break;
    if (byte == kLineBreak) {
      ++game.scoreLine;
      game.scoreColumn = 0;
      if (game.scoreLine == kScoreLines) break;
      continue;
    }
    if (byte == kTableTerminator) break;
    if (game.scoreLine >= kScoreLines) break;
    char* row = game.scoreLines[game.scoreLine];
    if (byte == kNameEnd) {
      for (int32_t column = game.scoreColumn; column < kScoreColumn; ++column) row[column] = ' ';
      game.scoreColumn = kScoreColumn;
    }
    row[game.scoreColumn] = static_cast<char>(byte);
    ++game.scoreColumn;
    if (game.scoreColumn == kScoreColumns) {
      game.scoreColumn = 0;
      ++game.scoreLine;
      if (game.scoreLine == kScoreLines) break;
    }
  }
  game.scoresLoaded = 1;
  if (stream != nullptr) CloseTextStream(stream);
}

// The next visit reads the file again, so a rewritten table shows.
void LeaveHighScores() {
  game.screen = Screen::Menu;
  game.scoresLoaded = 0;
  game.scoreColumn = 0;
  game.scoreLine = 0;
  memset(game.scoreLines, 0, sizeof game.scoreLines);
  for (char* row : game.scoreLines) row[0] = ' ';
}

}  // namespace

void ReadHighScoreTable(HighScoreEntry table[kHighScorePlaces]) {
  memset(table, 0, sizeof(HighScoreEntry) * kHighScorePlaces);
  TextStream* stream = OpenTextStream(kScoresFile, "r");
  if (stream == nullptr) return;
  for (int32_t place = 0; place < kHighScorePlaces; ++place) {
    if (!ReadHighScoreEntry(stream, &table[place])) {
      table[place] = HighScoreEntry{};
      break;
    }
  }
  CloseTextStream(stream);
}

int32_t PlaceEarnedBy(const HighScoreEntry table[kHighScorePlaces], int32_t score) {
  for (int32_t place = 1; place <= kHighScorePlaces; ++place) {
    if (score > table[place - 1].score) return place;
  }
  return -1;
}

// PlaceFoundUnderTheLock: the place is found in the table read under the
// lock, not the one seen at game over, so a game that saved in between is
// taken into account.
HighScoreSave InsertHighScore(const char* name, int32_t score) {
  RewriteLock lock;
  if (LockRewrite(kScoresFile, &lock) == RewriteLockAnswer::Failed) return HighScoreSave::Failed;
  HighScoreEntry table[kHighScorePlaces];
  ReadHighScoreTable(table);
  int32_t place = PlaceEarnedBy(table, score);
  HighScoreSave result = HighScoreSave::NoPlace;
  if (place != -1) {
    for (int32_t q = kHighScorePlaces - 1; q >= place; --q) table[q] = table[q - 1];
    HighScoreEntry& entry = table[place - 1];
    strncpy(entry.name, name, kNameMaxLength);
    entry.name[kNameMaxLength] = '\0';
    entry.score = score;
    result = WriteHighScoreTable(table) ? HighScoreSave::Saved : HighScoreSave::Failed;
  }
  UnlockRewrite(&lock);
  return result;
}

void HighScoresTick() {
  Point pointer;
  BeginFrontEndFrame(&pointer);
  if (game.scoresLoaded == 0) ReadScoresForScreen();
  DrawString("HIGH SCORES", kTitleX, kTitleY, kPlainRow, kFrontEndTextScale);
  DrawString("PLAYER                    SCORE", kHeaderX, kHeaderY, kPlainRow, kFrontEndTextScale);
  for (int32_t line = 0; line < kScoreLines; ++line) {
    DrawGridRow(game.scoreLines[line], kScoreColumns, kTableX, kTableTop + kTableLineSpacing * line, kPlainRow);
  }
  DrawSpaceBarPrompt();
  DrawSpaceBarHighlight(pointer);
  EndFrontEndFrame(&pointer);

  if (IsSpaceBarPromptChosen(pointer)) LeaveHighScores();
}
