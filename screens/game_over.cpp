#include "screens/game_over.h"

#include <cstdio>
#include <cstring>

#include "core/game_state.h"
#include "core/input.h"
#include "core/system.h"
#include "render/text.h"
#include "screens/front_end.h"
#include "screens/high_score_table.h"
#include "screens/key_layout.h"

namespace {

constexpr int32_t kLivesAfterGameOver = 3;
constexpr const char* kMessageAfterGameOver = "x";
// TypingStopsAtTwenty: while typing, the position stops here and further
// characters replace the one at it; Enter cuts the name there.
constexpr int32_t kTypingNameLimit = 20;
constexpr int32_t kNameCursorLimit = kNameSize - 1;
constexpr int32_t kSavedNameLength = kHighScoreNameSize - 1;

constexpr int32_t kScreenCentreX = 320;

constexpr const char* kUnableToSaveTable = "Unable to save the high score table";

constexpr const char* kClickPrompt = "CLICK HERE TO CONTINUE";
constexpr const char* kClickOverlay = "      HERE";
constexpr int32_t kClickPromptX = 232;
constexpr int32_t kClickPromptY = 400;
// The highlight covers the prompt's own 22 characters; the click area reaches
// 20 pixels further on each side.
constexpr HotSpot kClickHighlightSpot = {232, 408, 395, 415};
constexpr HotSpot kClickSpot = {212, 428, 395, 415};

constexpr int32_t kNameX = 368;
constexpr int32_t kNameY = 140;
constexpr int32_t kResultY = 120;

void EndNameEntry() {
  memset(game.nameBuffer, ' ', sizeof game.nameBuffer);
  game.nameCursor = 0;
  game.nameEntryActive = 0;
}

void CommitName() {
  if (game.nameCursor < kNameSize) {
    memset(game.nameBuffer + game.nameCursor, 0, static_cast<size_t>(kNameSize - game.nameCursor));
  }
  size_t length = strnlen(game.nameBuffer, kNameSize - 1);
  memcpy(game.enteredName, game.nameBuffer, length);
  game.enteredName[length] = '\0';
  EndNameEntry();
}

// BackspaceWritesSpaces: the character before the cursor and the one at it
// become spaces; nothing after them moves.
void EraseLastChar() {
  if (game.nameCursor >= 1) game.nameBuffer[game.nameCursor - 1] = ' ';
  game.nameBuffer[game.nameCursor] = ' ';
  if (game.nameCursor > 0) --game.nameCursor;
}

void TypeNameChar(char c) {
  game.nameBuffer[game.nameCursor] = c;
  ++game.nameCursor;
  if (game.nameEntryActive == 1 && game.nameCursor >= kTypingNameLimit) {
    game.nameCursor = kTypingNameLimit;
  } else if (game.nameCursor >= kNameSize) {
    game.nameCursor = kNameCursorLimit;
  }
}

void FormatPlaceAnnouncement() {
  char* message = game.gameOverMessage;
  size_t size = sizeof game.gameOverMessage;
  switch (game.highScoreRank) {
    case 1: snprintf(message, size, "NEW HIGH SCORE, 1ST PLACE WITH %d POINTS!", game.score); break;
    case 2: snprintf(message, size, "NEW HIGH SCORE, 2nd PLACE WITH %d POINTS!", game.score); break;
    case 3: snprintf(message, size, "NEW HIGH SCORE, 3rd PLACE WITH %d POINTS!", game.score); break;
    default: snprintf(message, size, "NEW HIGH SCORE, %dth PLACE WITH %d POINTS!", game.highScoreRank, game.score);
  }
}

// The place announced; the save finds it again in the table as it is then
// (PlaceFoundUnderTheLock).
void FindHighScorePlace() {
  HighScoreEntry table[kHighScorePlaces];
  // UnreadableTableIsNoEmptyTable: a table that cannot be read earns no place
  // against its empty places; the player hears at once that the score cannot
  // be saved (UnableToSaveIsTold).
  if (!ReadHighScoreTable(table)) {
    ShowError(kUnableToSaveTable);
    game.rankChecked = 1;
    game.highScoreRank = -1;
    game.nameEntryState = NameEntryState::NoHighScore;
    return;
  }
  int32_t place = PlaceEarnedBy(table, game.score);
  if (place != -1) game.highScoreRank = place;
  game.rankChecked = 1;
  if (game.highScoreRank > -1) {
    game.nameEntryActive = 1;
  } else {
    game.nameEntryState = NameEntryState::NoHighScore;
  }
  if (game.highScoreRank != -1) FormatPlaceAnnouncement();
}

void SaveHighScore() {
  char name[kHighScoreNameSize];
  size_t length = strnlen(game.enteredName, kSavedNameLength);
  memcpy(name, game.enteredName, length);
  name[length] = '\0';
  // UnableToSaveIsTold: a score that could not be kept is never passed over
  // in silence; the player hears of it once, and the game goes on.
  if (InsertHighScore(name, game.score) == HighScoreSave::Failed) ShowError(kUnableToSaveTable);
  game.scoreSaved = 1;
  game.nameEntryState = NameEntryState::Saved;
}

void DrawGameOverTexts(Point pointer) {
  DrawString("GAME OVER", 284, 25, kPlainRow, kFrontEndTextScale);
  if (game.nameEntryState != NameEntryState::NoHighScore) {
    DrawString("ENTER NAME:", 276, 140, kPlainRow, kFrontEndTextScale);
  }
  if (game.nameEntryState == NameEntryState::Saved) {
    DrawGridRow(game.enteredName, kNameSize, kNameX, kNameY, kHighlightRow);
  }
  if (game.nameEntryState == NameEntryState::Typing) {
    // After a name entry the buffer holds spaces with no end mark.
    DrawGridRow(game.nameBuffer, kNameSize, kNameX, kNameY, kPlainRow);
  }
  if (game.highScoreRank == -1) {
    DrawString("SORRY, NO HIGH SCORE", 240, kResultY, kPlainRow, kFrontEndTextScale);
  } else {
    int32_t width = static_cast<int32_t>(strnlen(game.gameOverMessage, kGameOverMessageSize - 1)) * kFrontEndCharWidth;
    DrawGridRow(game.gameOverMessage, kGameOverMessageSize - 1, kScreenCentreX - width / 2, kResultY, kPlainRow);
  }
  if (static_cast<int32_t>(game.nameEntryState) < 0) {
    DrawString(kClickPrompt, kClickPromptX, kClickPromptY, kPlainRow, kFrontEndTextScale);
    DrawString(kClickOverlay, kClickPromptX, kClickPromptY, kHighlightRow, kFrontEndTextScale);
    if (IsInHotSpot(kClickHighlightSpot, pointer)) {
      DrawString(kClickPrompt, kClickPromptX, kClickPromptY, kHighlightRow, kFrontEndTextScale);
    }
  }
}

// GameGoesOnAfterGameOver: the score, level and field stay, so the next game
// goes on from them.
void LeaveGameOver() {
  game.screen = Screen::Menu;
  game.rankChecked = 0;
  game.highScoreRank = -1;
  game.nameEntryState = NameEntryState::Typing;
  game.scoreSaved = 0;
  game.lives = kLivesAfterGameOver;
  game.continueKeysReleased = 0;
  memset(game.gameOverMessage, 0, sizeof game.gameOverMessage);
  strcpy(game.gameOverMessage, kMessageAfterGameOver);
}

}  // namespace

void GameOverTick() {
  Point pointer;
  BeginFrontEndFrame(&pointer);
  if (game.rankChecked == 0) FindHighScorePlace();
  if (game.nameEntryActive == 0 && game.nameEntryState != NameEntryState::NoHighScore && game.scoreSaved == 0) {
    SaveHighScore();
  }
  DrawGameOverTexts(pointer);
  EndFrontEndFrame(&pointer);

  if (static_cast<int32_t>(game.nameEntryState) >= 0) return;
  // ContinueKeysLeaveGameOver: Enter or Space leaves as well as the click, as
  // Space does on the help and score screens; only a press made while the
  // prompt shows counts, so the Enter that ended the name never skips its
  // saved line.
  const bool continueKeyDown = IsKeyDown(VK_RETURN) || IsKeyDown(VK_SPACE);
  if (!continueKeyDown) game.continueKeysReleased = 1;
  if ((continueKeyDown && game.continueKeysReleased == 1) ||
      (IsKeyDown(VK_LBUTTON) && IsInHotSpot(kClickSpot, pointer))) {
    LeaveGameOver();
  }
}

void TranslateKey(int32_t virtualKey) {
  bool shift = IsKeyDown(VK_SHIFT);
  int32_t meaning = TranslateVirtualKey(virtualKey, shift);
  switch (meaning) {
    case kIgnoredKey: break;
    case kEraseKey: EraseLastChar(); break;
    case kCommitKey: CommitName(); break;
    case kAbandonKey:
      // EscapeSavesUnderThePreviousName: the typing is dropped, and the save
      // that follows takes the name entered last.
      EndNameEntry();
      break;
    default: TypeNameChar(static_cast<char>(meaning));
  }
}
