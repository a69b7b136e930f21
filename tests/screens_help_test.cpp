// The help page read from maps/help.file, and the SPACE BAR prompt that the
// help and high-score screens share.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "screens/help.h"
#include "screens/high_scores.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using HelpScreen = ScreensTest;

// Line i of the grid up to its first NUL (at most 80 characters).
std::string HelpRow(int line) { return std::string(game.helpText[line], strnlen(game.helpText[line], 80)); }

// Both ends are included and the last line gets a break too: Lines(0, 1, "\n") is "L0\nL1\n".
std::string Lines(int from, int to, const char* lineBreak) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "L" + std::to_string(i) + lineBreak;
  return text;
}

TEST_F(HelpScreen, ReadsTheFileIntoTheGrid) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    int helpLine;
    std::vector<std::pair<int, std::string>> rows;
  };
  const std::string a80(80, 'a');
  // A break moves to the next row and is stored as that row's first character, which is why "two"
  // reads back as "\ntwo". helpLine is the row where reading ended: three breaks give 3. A full
  // row moves on by itself, so 80 letters, a break and "x" leave row 1 empty and put "\nx" in row
  // 2, while 70 lines stop at 60.
  const std::vector<Case> cases = {
      {"three lines ending with a break",
       "one\ntwo\nthree\n",
       3,
       {{0, "one"}, {1, "\ntwo"}, {2, "\nthree"}, {3, "\n"}}},
      {"CR LF breaks read as LF", "one\r\ntwo\r\nthree\r\n", 3, {{0, "one"}, {1, "\ntwo"}, {2, "\nthree"}, {3, "\n"}}},
      {"an 85-character line wraps", a80 + "bcdef", 1, {{0, a80}, {1, "bcdef"}, {2, ""}}},
      {"a break after a full line", a80 + "\nx", 2, {{0, a80}, {1, ""}, {2, "\nx"}}},
      {"70 lines stop at line 59", Lines(0, 69, "\n"), 60, {{0, "L0"}, {1, "\nL1"}, {59, "\nL59"}}},
      {"byte 26 ends the text", std::string("ab\x1a") + "cd\n", 0, {{0, "ab"}, {1, ""}}},
      {"no file", "", 0, {{0, ""}, {1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's page, so the case with empty bytes really runs without a file.
    std::filesystem::remove(MapsFile("help.file"));
    if (!c.bytes.empty()) WriteFile(MapsFile("help.file"), c.bytes);
    game.screen = Screen::Help;
    HelpTick();
    EXPECT_EQ(game.helpLoaded, 1);
    EXPECT_EQ(game.helpLine, c.helpLine);
    for (const auto& [line, text] : c.rows) EXPECT_EQ(HelpRow(line), text) << "line " << line;
    // Leaving through Space clears helpLoaded, which makes the next case read its own file.
    HeadlessSetKey(VK_SPACE, true);
    HelpTick();
    HeadlessSetKey(VK_SPACE, false);
    EXPECT_EQ(game.screen, Screen::Menu);
    EXPECT_EQ(game.helpLoaded, 0);
  }
}

TEST_F(HelpScreen, HelpBreakIndentsLinesAndPrompt) {
  WriteFile(MapsFile("help.file"), "one\ntwo\n" + std::string(85, 'w'));
  HelpTick();
  // The stored line break pushes the lines after it one character right.
  EXPECT_EQ(TextAt(0, 4, 4), "one.");
  EXPECT_EQ(TextAt(0, 14, 4), ".two");
  // The break takes one of the row's 80 cells, so 79 of the 85 letters fit here and the other 6 go
  // to the next row, 10 pixels lower.
  EXPECT_EQ(TextAt(0, 24, 2), ".w");
  EXPECT_EQ(TextAt(0, 34, 7), "wwwwww.");  // the wrapped part starts at x 0
  EXPECT_EQ(TextAt(212, 400, 27), "PRESS.SPACE.BAR.TO.CONTINUE");
  EXPECT_EQ(RowsAt(212, 400, 27), "11111.22222.222.11.11111111");
}

// Each ball picture is 8 x 8 with its keyed corner drawn too: 63 pixels of its colour.
constexpr int kBallInk = 63;

// Counts over the whole back buffer, so a ball drawn anywhere unexpected shows up in the total.
int CountPixels(uint16_t colour) {
  return static_cast<int>(std::count(game.backBuffer->pixels.begin(), game.backBuffer->pixels.end(), colour));
}

TEST_F(HelpScreen, HelpPicturesFollowTheirLines) {
  struct Ball {
    int x, y;
    uint16_t colour;
  };
  struct Case {
    const char* what;
    std::string page;
    std::vector<Ball> balls;
  };
  const std::string page = "top\n  BALLS+2 two\n  BALLS+5 five\nx\n  DBALL pierce\n";
  const std::vector<Case> cases = {
      {"beside lines 1, 2 and 4",
       page,
       {{262, 15, kBallColour},
        {272, 15, kBallColour},
        {262, 25, kBallColour},
        {302, 25, kBallColour},
        {360, 45, kBall2Colour}}},
      {"a line added above moves every picture down one",
       "new\n" + page,
       {{262, 25, kBallColour}, {272, 25, kBallColour}, {262, 35, kBallColour}, {360, 55, kBall2Colour}}},
      {"a page without the labels shows no pictures", "one\ntwo\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(MapsFile("help.file"), c.page);
    // Forces the page to be read again without leaving the screen between cases.
    game.helpLoaded = 0;
    HelpTick();
    for (const Ball& ball : c.balls) {
      // Copied whole, its key-coloured corner included.
      EXPECT_EQ(PixelAt(ball.x, ball.y), kKeyColour) << ball.x << ", " << ball.y;
      EXPECT_EQ(PixelAt(ball.x + 7, ball.y + 7), ball.colour) << ball.x << ", " << ball.y;
    }
    const bool any = !c.balls.empty();
    // Seven is the two balls of BALLS+2 plus the five of BALLS+5. The exact total catches extra
    // balls that the listed positions would miss.
    EXPECT_EQ(CountPixels(kBallColour), any ? 7 * kBallInk : 0);
    EXPECT_EQ(CountPixels(kBall2Colour), any ? kBallInk : 0);
  }
}

// The page as the game ships it: every ball drawn stands on the line that
// names it, in the blank after its words, and each label has its balls.
TEST_F(HelpScreen, HelpPicturesFollowTheirLinesOnTheShippedPage) {
  WriteFile(MapsFile("help.file"), ReadFile(std::string(ZORPA_RUN_DIR) + "/maps/help.file"));
  HelpTick();
  struct Label {
    const char* text;
    uint16_t colour;
    int balls;
  };
  const Label labels[] = {{"BALLS+2", kBallColour, 2}, {"BALLS+5", kBallColour, 5}, {"DBALL", kBall2Colour, 1}};
  // Ball pixels counted by text line and colour, so two kinds of ball on one line would stay
  // apart.
  std::map<std::pair<int, uint16_t>, int> inkByLine;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint16_t p = PixelAt(x, y);
      if (p != kBallColour && p != kBall2Colour) continue;
      const int line = (y - 4) / 10;
      ASSERT_LT(line, 60);
      ++inkByLine[{line, p}];
      // The column can index the stored row directly, because a stored break takes up a cell on
      // screen as well.
      const size_t column = static_cast<size_t>(x / 8);
      EXPECT_TRUE(column >= HelpRow(line).size() || HelpRow(line)[column] == ' ')
          << "a ball over the words of line " << line << " at " << x << ", " << y;
    }
  }
  int labelled = 0;
  for (const Label& label : labels) {
    for (int line = 0; line < 60; ++line) {
      if (HelpRow(line).find(label.text) == std::string::npos) continue;
      EXPECT_EQ((inkByLine[{line, label.colour}]), label.balls * kBallInk) << label.text << " on line " << line;
      labelled += label.balls * kBallInk;
      // Only the first line holding a label counts, so a label repeated further down the page is
      // expected to have no balls of its own.
      break;
    }
  }
  int drawn = 0;
  for (const auto& [where, ink] : inkByLine) drawn += ink;
  // Every ball pixel is in the first sum but only those owed to labels are in the second, so balls
  // on any other line make the two differ.
  EXPECT_EQ(drawn, labelled) << "a ball beside a line that names none";
}

// The second page is shorter than the first, so text left in the grid would show behind "short" or
// on the row below it.
TEST_F(HelpScreen, EachVisitReadsTheFileAgainIntoAnEmptiedGrid) {
  WriteFile(MapsFile("help.file"), "a long first line\nand a second\n");
  HelpTick();
  HeadlessSetKey(VK_SPACE, true);
  HelpTick();
  HeadlessSetKey(VK_SPACE, false);
  WriteFile(MapsFile("help.file"), "short");
  game.screen = Screen::Help;
  HelpTick();
  EXPECT_EQ(HelpRow(0), "short");
  EXPECT_EQ(HelpRow(1), "");
  EXPECT_EQ(game.helpLine, 0);
  EXPECT_EQ(TextAt(0, 14, 3), "...");
}

TEST_F(HelpScreen, AFullGridDrawsOnlyTheLinesThatFit) {
  WriteFile(MapsFile("help.file"), Lines(0, 69, "\n"));
  HelpTick();
  EXPECT_EQ(TextAt(8, 4 + 10 * 46, 3), "L46");  // y 464, the last line on screen
  EXPECT_EQ(PixelAt(639, 479), kTileColour);
}

// The same prompt and hot spot end both screens: Space, or a click inside
// x 212 to 428 and y 395 to 415.
TEST_F(HelpScreen, SpaceBarPromptLeavesBothScreensOnItsEdges) {
  struct Screen_ {
    Screen screen;
    void (*tick)();
  };
  const Screen_ screens[] = {{Screen::Help, HelpTick}, {Screen::HighScores, HighScoresTick}};
  struct Case {
    int x, y;
    bool button, space;
    bool leaves;
  };
  // The corners 212, 395 and 428, 415 still count and one pixel beyond does not. Being on the spot
  // without the button does nothing, while Space works wherever the pointer is.
  const Case cases[] = {
      {212, 395, true, false, true},  {428, 415, true, false, true},  {320, 400, true, false, true},
      {211, 395, true, false, false}, {212, 394, true, false, false}, {429, 400, true, false, false},
      {211, 400, true, false, false}, {320, 416, true, false, false}, {320, 400, false, false, false},
      {100, 60, false, true, true},   {100, 60, true, true, true},
  };
  for (const Screen_& s : screens) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "screen " << static_cast<int>(s.screen) << " at " << c.x << ", " << c.y
                                      << (c.space ? " with Space" : ""));
      // Rows that leave switch to the menu, so the screen is set again for each one.
      game.screen = s.screen;
      HeadlessSetPointer(c.x, c.y);
      HeadlessSetKey(VK_LBUTTON, c.button);
      HeadlessSetKey(VK_SPACE, c.space);
      s.tick();
      EXPECT_EQ(game.screen, c.leaves ? Screen::Menu : s.screen);
    }
  }
}

TEST_F(HelpScreen, PromptIsHighlightedWhileThePointerIsOnIt) {
  // Makes the pointer picture invisible, since it would otherwise be drawn over the prompt it is
  // pointing at.
  std::fill(game.cursorImage->pixels.begin(), game.cursorImage->pixels.end(), kKeyColour);
  for (void (*tick)() : {HelpTick, HighScoresTick}) {
    // The highlight reaches the same far corner as the click area, and one pixel further right
    // turns it off. SPACE BAR is in row 2 either way.
    HeadlessSetPointer(428, 415);
    tick();
    EXPECT_EQ(RowsAt(212, 400, 27), "22222.22222.222.22.22222222");
    HeadlessSetPointer(429, 415);
    tick();
    EXPECT_EQ(RowsAt(212, 400, 27), "11111.22222.222.11.11111111");
  }
}

}  // namespace
}  // namespace screens_test
