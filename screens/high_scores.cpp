#include "screens/high_scores.h"

#include <cstring>

#include "core/game_state.h"
#include "core/system.h"
#include "platform/os_file.h"
#include "platform/shared/text_stream.h"
#include "render/text.h"
#include "screens/front_end.h"
#include "screens/high_score_table.h"

namespace {

constexpr char kLineBreak = '\n';
constexpr const char* kUnableToReadTable = "Unable to read the high score table";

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
      if (!BreakGridLine(&game.scoreLine, &game.scoreColumn, kScoreLines)) break;
      continue;
    }
    if (byte == kTableTerminator) break;
    char* row = game.scoreLines[game.scoreLine];
    if (byte == kNameEnd) {
      for (int32_t column = game.scoreColumn; column < kScoreColumn; ++column) row[column] = ' ';
      game.scoreColumn = kScoreColumn;
    }
    row[game.scoreColumn] = static_cast<char>(byte);
    if (!AdvanceGridCursor(&game.scoreLine, &game.scoreColumn, kScoreLines, kScoreColumns)) break;
  }
  game.scoresLoaded = 1;
  // UnreadableTableIsNoEmptyTable: an empty screen would pass for an empty
  // table; the player is told instead, once a visit.
  const bool unreadable = stream == nullptr ? IsRegularFileAt(kScoresFile) : TextReadFailed(stream);
  if (stream != nullptr) CloseTextStream(stream);
  if (unreadable) ShowError(kUnableToReadTable);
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

void HighScoresTick() {
  Point pointer;
  BeginFrontEndFrame(&pointer);
  if (game.scoresLoaded == 0) ReadScoresForScreen();
  DrawString("HIGH SCORES", kTitleX, kTitleY, kPlainRow, kFrontEndTextScale);
  DrawString("PLAYER                    SCORE", kHeaderX, kHeaderY, kPlainRow, kFrontEndTextScale);
  DrawGrid(&game.scoreLines[0][0], kScoreColumns, kScoreLines - 1, kTableX, kTableTop, kTableLineSpacing);
  DrawSpaceBarPrompt();
  DrawSpaceBarHighlight(pointer);
  EndFrontEndFrame(&pointer);

  if (IsSpaceBarPromptChosen(pointer)) LeaveHighScores();
}
