#include "screens/menu.h"

#include "core/game_state.h"
#include "core/input.h"
#include "core/system.h"
#include "platform/shared/surface.h"
#include "render/text.h"
#include "screens/front_end.h"

namespace {

constexpr Rect kLogoRect = {0, 0, kScreenWidth, kScreenHeight};
constexpr double kPlayBackdropSpeed = 3.0;

enum class MenuAction { NewGame, HighScores, Help, Quit };

struct MenuText {
  const char* text;
  int32_t x;
  int32_t y;
  int32_t colourRow;
};

// Each word in the plain row, then its hot letter over it; the HIGH SCORES
// overlay is padded so that its S lands on SCORES.
constexpr MenuText kMenuTexts[] = {
    {"v1.0", 605, 470, kPlainRow},        {"NEW GAME", 288, 220, kPlainRow},   {"N", 288, 220, kHighlightRow},
    {"HIGH SCORES", 276, 250, kPlainRow}, {"     S", 276, 250, kHighlightRow}, {"HELP", 304, 280, kPlainRow},
    {"H", 304, 280, kHighlightRow},       {"QUIT", 304, 310, kPlainRow},       {"Q", 304, 310, kHighlightRow},
};

struct MenuItem {
  const char* word;
  int32_t x;
  int32_t y;
  HotSpot spot;  // from the word's left edge to 8 pixels per character, 5 above to 8 below
  MenuAction action;
};

// In the order in which hover and clicks test them.
constexpr MenuItem kMenuItems[] = {
    {"NEW GAME", 288, 220, {288, 352, 215, 235}, MenuAction::NewGame},
    {"HIGH SCORES", 276, 250, {276, 364, 245, 265}, MenuAction::HighScores},
    {"HELP", 304, 280, {304, 336, 275, 295}, MenuAction::Help},
    {"QUIT", 304, 310, {304, 336, 305, 325}, MenuAction::Quit},
};

struct MenuKey {
  int virtualKey;
  MenuAction action;
};

// HeldKeyActsEveryFrame: tested in this order, every one of them, so a later
// key's screen wins.
constexpr MenuKey kMenuKeys[] = {
    {'N', MenuAction::NewGame},
    {'S', MenuAction::HighScores},
    {'H', MenuAction::Help},
    {'Q', MenuAction::Quit},
};

void CarryOut(MenuAction action) {
  switch (action) {
    case MenuAction::NewGame:
      game.screen = Screen::Play;
      game.backdropSpeed = kPlayBackdropSpeed;
      break;
    case MenuAction::HighScores: game.screen = Screen::HighScores; break;
    case MenuAction::Help: game.screen = Screen::Help; break;
    case MenuAction::Quit: ReleaseDevices();
  }
}

const MenuItem* FindMenuItem(Point point) {
  for (const MenuItem& item : kMenuItems) {
    if (IsInHotSpot(item.spot, point)) return &item;
  }
  return nullptr;
}

}  // namespace

void MenuTick() {
  Point pointer;
  BeginFrontEndFrame(&pointer);
  BltFast(game.backBuffer, 0, 0, game.logoImage, &kLogoRect, DDBLTFAST_SRCCOLORKEY);
  for (const MenuText& text : kMenuTexts) {
    DrawString(text.text, text.x, text.y, text.colourRow, kFrontEndTextScale);
  }
  if (const MenuItem* hovered = FindMenuItem(pointer)) {
    DrawString(hovered->word, hovered->x, hovered->y, kHighlightRow, kFrontEndTextScale);
  }
  EndFrontEndFrame(&pointer);

  for (const MenuKey& key : kMenuKeys) {
    if (IsKeyDown(key.virtualKey)) CarryOut(key.action);
  }
  if (IsKeyDown(VK_LBUTTON)) {
    if (const MenuItem* clicked = FindMenuItem(pointer)) CarryOut(clicked->action);
  }
}
