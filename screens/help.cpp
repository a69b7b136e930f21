#include "screens/help.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/shared/surface.h"
#include "platform/shared/text_stream.h"
#include "screens/front_end.h"

namespace {

constexpr const char* kHelpFile = "maps/help.file";
constexpr char kLineBreak = '\n';

constexpr int32_t kHelpTextX = 0;
constexpr int32_t kHelpTextTop = 4;
constexpr int32_t kHelpLineSpacing = 10;

constexpr Rect kBallPictureRect = {0, 0, 8, 8};
// The 8-pixel ball sits one pixel into its 10-pixel line; a row of balls
// stands one every 10 pixels.
constexpr int32_t kBallPictureDrop = 1;
constexpr int32_t kBallPictureSpacing = 10;

enum class HelpBall { Plain, Piercing };

// HelpPicturesFollowTheirLines: a row of balls stands beside the line that
// names it, wherever the page puts that line.
struct HelpPicture {
  const char* label;
  HelpBall ball;
  int32_t count;
  int32_t x;
};

constexpr HelpPicture kHelpPictures[] = {
    {"BALLS+2", HelpBall::Plain, 2, 262},
    {"BALLS+5", HelpBall::Plain, 5, 262},
    {"DBALL", HelpBall::Piercing, 1, 360},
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
    if (byte == kLineBreak && !BreakGridLine(&game.helpLine, &game.helpColumn, kHelpLines)) break;
    game.helpText[game.helpLine][game.helpColumn] = static_cast<char>(byte);
    if (!AdvanceGridCursor(&game.helpLine, &game.helpColumn, kHelpLines, kHelpColumns)) break;
  }
  game.helpLoaded = 1;
  if (stream != nullptr) CloseTextStream(stream);
}

// The first line shown that holds the label, or -1.
int32_t FindHelpLine(const char* label, int32_t lastLine) {
  const size_t labelLength = strlen(label);
  for (int32_t line = 0; line <= lastLine; ++line) {
    const char* text = game.helpText[line];
    const size_t length = strnlen(text, kHelpColumns);
    for (size_t at = 0; at + labelLength <= length; ++at) {
      if (memcmp(text + at, label, labelLength) == 0) return line;
    }
  }
  return -1;
}

// Drawn without the colour key: the whole square shows.
void DrawHelpPictures(int32_t lastLine) {
  for (const HelpPicture& picture : kHelpPictures) {
    const int32_t line = FindHelpLine(picture.label, lastLine);
    if (line < 0) continue;
    Surface* image = picture.ball == HelpBall::Piercing ? game.ball2Image : game.ballImage;
    const int32_t y = kHelpTextTop + kHelpLineSpacing * line + kBallPictureDrop;
    for (int32_t n = 0; n < picture.count; ++n) {
      BltFast(game.backBuffer, picture.x + kBallPictureSpacing * n, y, image, &kBallPictureRect, DDBLTFAST_NOCOLORKEY);
    }
  }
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

  int32_t lastLine = game.helpLine < kHelpLines ? game.helpLine : kHelpLines - 1;
  DrawGrid(&game.helpText[0][0], kHelpColumns, lastLine, kHelpTextX, kHelpTextTop, kHelpLineSpacing);
  DrawSpaceBarPrompt();
  DrawHelpPictures(lastLine);
  DrawSpaceBarHighlight(pointer);
  EndFrontEndFrame(&pointer);

  if (IsSpaceBarPromptChosen(pointer)) LeaveHelp();
}
