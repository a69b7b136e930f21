// The title menu and the frame it shares with the other front-end screens.
#include <vector>

#include "screens/front_end.h"
#include "screens/menu.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using MenuScreen = ScreensTest;

struct Word {
  const char* text;
  int x, y;
};
const Word kWords[] = {{"NEW GAME", 288, 220}, {"HIGH SCORES", 276, 250}, {"HELP", 304, 280}, {"QUIT", 304, 310}};

// The colour row of each item's last letter.
std::string LastLetterRows() {
  std::string rows;
  for (const Word& word : kWords) {
    int n = static_cast<int>(std::string(word.text).size());
    rows += RowsAt(word.x + 8 * (n - 1), word.y, 1);
  }
  return rows;
}

TEST_F(MenuScreen, DrawsTheItemsWithTheirHotLettersAndTheVersion) {
  MenuTick();
  EXPECT_EQ(TextAt(605, 470, 4), "v1.0");
  EXPECT_EQ(RowsAt(605, 470, 4), "1111");
  EXPECT_EQ(TextAt(288, 220, 8), "NEW.GAME");
  EXPECT_EQ(RowsAt(288, 220, 8), "211.1111");
  EXPECT_EQ(TextAt(276, 250, 11), "HIGH.SCORES");
  EXPECT_EQ(RowsAt(276, 250, 11), "1111.211111");
  EXPECT_EQ(RowsAt(304, 280, 4), "2111");
  EXPECT_EQ(RowsAt(304, 310, 4), "2111");
  // The tiles show wherever nothing else is drawn, up to the last pixel.
  EXPECT_EQ(PixelAt(0, 0), kTileColour);
  EXPECT_EQ(PixelAt(639, 479), kTileColour);
  EXPECT_EQ(game.backdropSpeed, 1.0);
  EXPECT_EQ(game.screen, Screen::Menu);
}

TEST_F(MenuScreen, PointerIsDrawnLastAndKeptOnScreen) {
  HeadlessSetPointer(639, 479);
  MenuTick();
  EXPECT_EQ(PixelAt(622, 448), kPointerColour);
  EXPECT_EQ(PixelAt(639, 479), kPointerColour);
  EXPECT_EQ(PixelAt(621, 448), kTileColour);
  EXPECT_EQ(PixelAt(622, 447), kTileColour);

  HeadlessSetPointer(300, 222);  // over NEW GAME: the pointer covers the text
  MenuTick();
  EXPECT_EQ(PixelAt(300, 222), kPointerColour);
}

// Every edge of the four hot spots, inside and one pixel out; hover and click
// use the same rectangles.
TEST_F(MenuScreen, HotSpotEdgesDecideHighlightAndClick) {
  struct Case {
    int x, y;
    const char* rows;  // last-letter rows of NEW GAME, HIGH SCORES, HELP, QUIT
    Screen clicked;
  };
  const std::vector<Case> cases = {
      {288, 215, "2111", Screen::Play},       {352, 235, "2111", Screen::Play},       {287, 225, "1111", Screen::Menu},
      {353, 235, "1111", Screen::Menu},       {288, 214, "1111", Screen::Menu},       {320, 236, "1111", Screen::Menu},
      {276, 245, "1211", Screen::HighScores}, {364, 265, "1211", Screen::HighScores}, {275, 265, "1111", Screen::Menu},
      {365, 250, "1111", Screen::Menu},       {300, 244, "1111", Screen::Menu},       {300, 266, "1111", Screen::Menu},
      {304, 275, "1121", Screen::Help},       {336, 295, "1121", Screen::Help},       {303, 280, "1111", Screen::Menu},
      {337, 280, "1111", Screen::Menu},       {320, 274, "1111", Screen::Menu},       {320, 296, "1111", Screen::Menu},
      {304, 305, "1112", Screen::Menu},       {336, 325, "1112", Screen::Menu},       {303, 310, "1111", Screen::Menu},
      {337, 325, "1111", Screen::Menu},       {320, 304, "1111", Screen::Menu},       {320, 326, "1111", Screen::Menu},
  };
  // A see-through pointer, so that it hides no letter.
  std::fill(game.cursorImage->pixels.begin(), game.cursorImage->pixels.end(), kKeyColour);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
    game.screen = Screen::Menu;
    HeadlessSetPointer(c.x, c.y);
    HeadlessSetKey(VK_LBUTTON, false);
    MenuTick();
    EXPECT_EQ(LastLetterRows(), c.rows);
    EXPECT_EQ(game.screen, Screen::Menu);  // no button, no change

    HeadlessSetKey(VK_LBUTTON, true);
    bool onQuit = std::string(c.rows) == "1112";
    if (onQuit) {
      ExpectQuit(MenuTick);
    } else {
      MenuTick();
      EXPECT_EQ(game.screen, c.clicked);
    }
  }
}

TEST_F(MenuScreen, HeldKeyActsEveryFrameInKeyOrderAndTheClickComesLast) {
  struct Case {
    std::vector<int> keys;
    Point click;  // (0, 0): no click
    Screen next;
    double backdropSpeed;
    bool quits;
  };
  const std::vector<Case> cases = {
      {{'N'}, {}, Screen::Play, 3.0, false},
      {{'S'}, {}, Screen::HighScores, 1.0, false},
      {{'H'}, {}, Screen::Help, 1.0, false},
      {{'N', 'S'}, {}, Screen::HighScores, 3.0, false},
      {{'N'}, {320, 285}, Screen::Help, 3.0, false},  // held N, then a click on HELP
      {{}, {500, 100}, Screen::Menu, 1.0, false},     // a click away from every item
      {{' ', VK_RETURN}, {}, Screen::Menu, 1.0, false},
      {{'Q'}, {}, Screen::Menu, 0, true},
      {{'Q', 'N'}, {}, Screen::Menu, 0, true},
      {{'H', 'Q'}, {}, Screen::Menu, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    HeadlessReleaseAllKeys();
    game.screen = Screen::Menu;
    for (int key : c.keys) HeadlessSetKey(key, true);
    bool click = c.click.x != 0 || c.click.y != 0;
    HeadlessSetPointer(click ? c.click.x : 100, click ? c.click.y : 60);
    HeadlessSetKey(VK_LBUTTON, click);
    if (c.quits) {
      ExpectQuit(MenuTick);
      continue;
    }
    MenuTick();
    EXPECT_EQ(game.screen, c.next);
    EXPECT_EQ(game.backdropSpeed, c.backdropSpeed);
  }
}

}  // namespace
}  // namespace screens_test
