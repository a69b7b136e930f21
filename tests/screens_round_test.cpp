// A whole round through the main loop on the headless host: the menu, a
// game lost, a name typed and saved, the table shown, back to the menu.
#include <string>

#include "screens_fixture.h"

namespace screens_test {
namespace {

using WholeRound = ScreensTest;

// Idle passes on a clock that moves 21 ms each, until n more frames have been
// shown; queued messages are handled on the way.
void RunFrames(int n) {
  uint64_t target = HeadlessFramesPresented() + static_cast<uint64_t>(n);
  for (int guard = 0; HeadlessFramesPresented() < target; ++guard) {
    ASSERT_LT(guard, 100 * n + 100) << "no frame shown";
    HeadlessAdvanceClock(21);
    int exitValue = 0;
    ASSERT_TRUE(RunMainLoopPass(&exitValue));
  }
}

uint16_t FramePixel(int x, int y) { return HeadlessLastFrame()[static_cast<size_t>(y) * kScreenWidth + x]; }

std::string FrameTextAt(int x, int y, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    uint16_t p = FramePixel(x + 8 * i + 4, y + 4);
    int row = p >> 8, c = p & 0xFF;
    text += (row >= 1 && row <= 10 && c >= 33 && c <= 126) ? static_cast<char>(c) : '.';
  }
  return text;
}

TEST_F(WholeRound, FromTheMenuThroughAGameToTheTable) {
  std::string map;
  for (int i = 0; i < 200; ++i) map += (i % 3 == 0 ? "1 " : "0 ");
  WriteFile(MapsFile("1.map"), map);
  WriteFile(MapsFile("2.map"), map);
  std::string table;
  const char* names[] = {"ANN", "BEN", "CAT", "DAN", "EVE", "FAY", "GUS", "HAL", "IVY", "JO"};
  for (int i = 0; i < 10; ++i) table += std::string(names[i]) + " " + std::to_string(10000 - 1000 * i) + "\r\n";
  WriteFile(MapsFile("scores.file"), table + "\xA9\r\n");

  ReleaseDisplay();
  HeadlessReset();
  game = GameState{};
  ASSERT_TRUE(StartUp());
  Release(game.lettersImage);
  game.lettersImage = MakeLetterSheet();  // so the frames can be read back as text
  HeadlessSetPointer(600, 40);
  RunFrames(2);
  EXPECT_EQ(game.screen, Screen::Menu);
  EXPECT_EQ(FrameTextAt(288, 220, 8), "NEW.GAME");

  HeadlessSetKey('N', true);
  RunFrames(1);
  HeadlessSetKey('N', false);
  EXPECT_EQ(game.screen, Screen::Play);
  RunFrames(3);

  // The last life is gone and every ball is lost in the next frame.
  game.lives = 0;
  game.score = 7654;
  for (int slot = 0; slot < kMaxBalls; ++slot) game.balls.active[slot] = 0;
  RunFrames(1);
  EXPECT_EQ(game.screen, Screen::GameOver);
  RunFrames(1);
  EXPECT_EQ(game.highScoreRank, 4);
  EXPECT_EQ(game.nameEntryActive, 1);
  EXPECT_EQ(FrameTextAt(320 - 4 * 43, 120, 43), "NEW.HIGH.SCORE,.4th.PLACE.WITH.7654.POINTS!");

  for (int key : {'K', 'I', 'M'}) HeadlessPostMessage(WM_KEYDOWN, static_cast<uintptr_t>(key), 0);
  HeadlessPostMessage(WM_KEYDOWN, VK_F1, 0);  // a name key while typing
  HeadlessPostMessage(WM_KEYDOWN, VK_RETURN, 0);
  RunFrames(2);
  EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
  EXPECT_EQ(ReadFile(MapsFile("scores.file")),
            "ANN 10000\r\nBEN 9000\r\nCAT 8000\r\nkimp 7654\r\nDAN 7000\r\nEVE 6000\r\nFAY 5000\r\n"
            "GUS 4000\r\nHAL 3000\r\nIVY 2000\r\n\xA9\r\n");
  EXPECT_EQ(FrameTextAt(368, 140, 5), "kimp.");
  EXPECT_EQ(FrameTextAt(232, 400, 5), "CLICK");

  HeadlessSetPointer(300, 405);
  HeadlessSetKey(VK_LBUTTON, true);
  RunFrames(1);
  HeadlessSetKey(VK_LBUTTON, false);
  EXPECT_EQ(game.screen, Screen::Menu);
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(game.score, 7654);

  HeadlessSetPointer(600, 40);
  HeadlessSetKey('S', true);
  RunFrames(1);
  HeadlessSetKey('S', false);
  RunFrames(1);
  EXPECT_EQ(game.screen, Screen::HighScores);
  EXPECT_EQ(FrameTextAt(200, 150, 4), "kimp");
  EXPECT_EQ(FrameTextAt(408, 150, 4), "7654");
  EXPECT_EQ(FrameTextAt(408, 210, 4), "2000");

  HeadlessSetKey(VK_SPACE, true);
  RunFrames(1);
  HeadlessSetKey(VK_SPACE, false);
  EXPECT_EQ(game.screen, Screen::Menu);
  RunFrames(1);
  EXPECT_EQ(FrameTextAt(288, 220, 8), "NEW.GAME");
}

}  // namespace
}  // namespace screens_test
