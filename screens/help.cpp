/*
 * Draws one help frame per call. The first frame of a visit copies the file's text into the grid
 * in the shared game record, and later frames draw from that copy. Leaving clears helpLoaded, so
 * the next visit reads the file again. The test for leaving comes last, once the frame has been
 * drawn and ended.
 */
#include "screens/help.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/surface.h"
#include "platform/text_stream.h"
#include "screens/front_end.h"

namespace {

constexpr const char* kHelpFile = "maps/help.file";
constexpr char kLineBreak = '\n';

constexpr int32_t kHelpTextX = 0;
constexpr int32_t kHelpTextTop = 4;
constexpr int32_t kHelpLineSpacing = 10;

constexpr Rect kBallPictureRect = {0, 0, 8, 8};

enum class HelpBall { Plain, Piercing };

struct HelpPicture {
  HelpBall ball;
  int32_t x;
  int32_t y;
};

// Drawn without the colour key: the whole square shows.
constexpr HelpPicture kHelpPictures[] = {
    {HelpBall::Plain, 262, 165}, {HelpBall::Plain, 272, 165}, {HelpBall::Piercing, 360, 215},
    {HelpBall::Plain, 262, 175}, {HelpBall::Plain, 272, 175}, {HelpBall::Plain, 282, 175},
    {HelpBall::Plain, 292, 175}, {HelpBall::Plain, 302, 175},
};

// HelpBreakIndents: the line break is stored too, in column 0 of the line it
// starts, so every line after one is drawn a character further right than a
// wrapped line.
void ReadHelpFile() {
  game.helpLine = 0;
  game.helpColumn = 0;
  memset(game.helpText, 0, sizeof game.helpText);
  TextStream* stream = OpenTextStream(kHelpFile, "r");
  for (;;) {
    int byte = ReadTextChar(stream);
    if (byte == kEndOfText) break;
    if (byte == kLineBreak) {
      ++game.helpLine;
      game.helpColumn = 0;
    }
    // A line break can step past the last row without filling a column, so the row is checked
    // again before the store.
    if (game.helpLine >= kHelpLines) break;
    game.helpText[game.helpLine][game.helpColumn] = static_cast<char>(byte);
    ++game.helpColumn;
    // A line of exactly kHelpColumns characters wraps here, and its own line break then moves on
    // once more, leaving an empty row.
    if (game.helpColumn == kHelpColumns) {
      game.helpColumn = 0;
      ++game.helpLine;
      if (game.helpLine == kHelpLines) break;
    }
  }
  game.helpLoaded = 1;
  if (stream != nullptr) CloseTextStream(stream);
}

void LeaveHelp() {
  game.screen = Screen::Menu;
  game.helpLoaded = 0;
}

}  // namespace

void HelpTick() {
  Point pointer;
  BeginFrontEndFrame(&pointer);
  if (game.helpLoaded == 0) ReadHelpFile();

  // After a full grid helpLine equals kHelpLines, one past the last row, so it is held to the last
  // valid index for the inclusive loop.
  int32_t lastLine = game.helpLine < kHelpLines ? game.helpLine : kHelpLines - 1;
  for (int32_t line = 0; line <= lastLine; ++line) {
    DrawGridRow(game.helpText[line], kHelpColumns, kHelpTextX, kHelpTextTop + kHelpLineSpacing * line, kPlainRow);
  }
  DrawSpaceBarPrompt();
  for (const HelpPicture& picture : kHelpPictures) {
    Surface* image = picture.ball == HelpBall::Piercing ? game.ball2Image : game.ballImage;
    BltFast(game.backBuffer, picture.x, picture.y, image, &kBallPictureRect, DDBLTFAST_NOCOLORKEY);
  }
  DrawSpaceBarHighlight(pointer);
  EndFrontEndFrame(&pointer);

  if (IsSpaceBarPromptChosen(pointer)) LeaveHelp();
}
