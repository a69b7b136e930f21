#include "screens/high_score_table.h"

#include <cstdio>
#include <cstring>

#include "platform/os_file.h"
#include "platform/shared/text_stream.h"

namespace {

constexpr char kLineBreak = '\n';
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

}  // namespace

bool ReadHighScoreTable(HighScoreEntry table[kHighScorePlaces]) {
  memset(table, 0, sizeof(HighScoreEntry) * kHighScorePlaces);
  TextStream* stream = OpenTextStream(kScoresFile, "r");
  if (stream == nullptr) return !IsRegularFileAt(kScoresFile);
  for (int32_t place = 0; place < kHighScorePlaces; ++place) {
    if (!ReadHighScoreEntry(stream, &table[place])) {
      table[place] = HighScoreEntry{};
      break;
    }
  }
  const bool read = !TextReadFailed(stream);
  CloseTextStream(stream);
  if (!read) memset(table, 0, sizeof(HighScoreEntry) * kHighScorePlaces);
  return read;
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
  // UnreadableTableIsNoEmptyTable: written over, its entries would be lost.
  if (!ReadHighScoreTable(table)) {
    UnlockRewrite(&lock);
    return HighScoreSave::Failed;
  }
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
