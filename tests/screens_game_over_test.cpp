// The game-over screen: the place search, name entry and the one save.
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/posix_file.h"
#include "screens/game_over.h"
#include "screens/high_score_table.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using GameOver = ScreensTest;

// Builds the exact bytes a saved table should have, so tests can compare whole files. Each entry
// becomes the name, one space, the score and CR LF, and a last line holds the single byte 0xA9.
// {{"A", 500}} gives "A 500\r\n\xA9\r\n".
std::string Table(const std::vector<std::pair<std::string, int>>& entries) {
  std::string bytes;
  for (const auto& [name, score] : entries) bytes += name + " " + std::to_string(score) + "\r\n";
  return bytes + "\xA9\r\n";
}

// Scores 500 down to 50 in steps of 50.
// clang-format off
const std::string kTable = Table({{"A", 500}, {"B", 450}, {"C", 400}, {"D", 350}, {"E", 300},
                                  {"F", 250}, {"G", 200}, {"H", 150}, {"I", 100}, {"J", 50}});
// clang-format on

void Type(std::initializer_list<int> keys) {
  // Keys go straight to TranslateKey as virtual-key codes, so 'A' is the A key and not a capital
  // letter. Nothing is marked as held here; tests that need a held key call HeadlessSetKey
  // themselves.
  for (int key : keys) TranslateKey(key);
}

// Takes exactly n bytes, NULs included, where a plain conversion would stop at the first NUL. n
// must stay within nameBuffer.
std::string Typed(int n) { return std::string(game.nameBuffer, n); }

// A tie ranks below the entry already there: 500 equals A's score and comes 2nd, while 50 equals
// the last entry and gets no place. A negative score follows the same path as any other score that
// is too low.
TEST_F(GameOver, PlaceSearchNeedsAStrictlyGreaterScore) {
  struct Case {
    int score;
    int rank;
    const char* message;
  };
  // 401 beats C's 400 but not B's 450, so it is 3rd. The expected texts also pin the capitals in
  // "1ST" against the small letters of the other endings.
  const Case cases[] = {
      {500, 2, "NEW HIGH SCORE, 2nd PLACE WITH 500 POINTS!"},
      {501, 1, "NEW HIGH SCORE, 1ST PLACE WITH 501 POINTS!"},
      {401, 3, "NEW HIGH SCORE, 3rd PLACE WITH 401 POINTS!"},
      {351, 4, "NEW HIGH SCORE, 4th PLACE WITH 351 POINTS!"},
      {51, 10, "NEW HIGH SCORE, 10th PLACE WITH 51 POINTS!"},
      {50, -1, ""},
      {-25, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score);
    WriteFile(MapsFile("scores.file"), kTable);
    // All rows share one game, so the fields a visit changes are put back by hand. With
    // rankChecked still 1 from the previous row, the new score would not be looked up.
    game.rankChecked = 0;
    game.highScoreRank = -1;
    game.nameEntryActive = 0;
    game.nameEntryState = NameEntryState::Typing;
    // Rows without a place expect an empty message, so the text of the row before must not linger.
    memset(game.gameOverMessage, 0, sizeof game.gameOverMessage);
    game.score = c.score;
    GameOverTick();
    EXPECT_EQ(game.rankChecked, 1);
    EXPECT_EQ(game.highScoreRank, c.rank);
    EXPECT_EQ(std::string(game.gameOverMessage), c.message);
    EXPECT_EQ(game.nameEntryActive, c.rank > 0 ? 1 : 0);
    EXPECT_EQ(game.nameEntryState, c.rank > 0 ? NameEntryState::Typing : NameEntryState::NoHighScore);
    EXPECT_EQ(ReadFile(MapsFile("scores.file")), kTable);  // nothing saved yet
  }
}

// In the text read back, a dot stands for a blank cell. Characters are 8 pixels wide, which gives
// the centred positions: the 42-character message is 336 pixels wide and starts at 320 - 168 =
// 152.
TEST_F(GameOver, LayoutWhileTypingAndAfterTheSave) {
  WriteFile(MapsFile("scores.file"), kTable);
  game.score = 501;
  GameOverTick();
  EXPECT_EQ(TextAt(284, 25, 9), "GAME.OVER");
  EXPECT_EQ(TextAt(276, 140, 11), "ENTER.NAME:");
  EXPECT_EQ(TextAt(152, 120, 42), "NEW.HIGH.SCORE,.1ST.PLACE.WITH.501.POINTS!");  // centred on 320
  EXPECT_EQ(TextAt(232, 400, 5), ".....");                                        // no prompt while typing

  Type({'A', 'B'});
  GameOverTick();
  EXPECT_EQ(TextAt(368, 140, 3), "ab.");
  // RowsAt gives one digit per character for the font row it was drawn from. The name uses row 1
  // while it is being typed and row 2 once it is saved.
  EXPECT_EQ(RowsAt(368, 140, 2), "11");

  // Return only commits the name. The file is written by the tick that follows, so the state is
  // checked after that tick.
  TranslateKey(VK_RETURN);
  GameOverTick();
  EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
  EXPECT_EQ(TextAt(368, 140, 3), "ab.");
  EXPECT_EQ(RowsAt(368, 140, 2), "22");
  EXPECT_EQ(TextAt(232, 400, 22), "CLICK.HERE.TO.CONTINUE");
  EXPECT_EQ(RowsAt(232, 400, 22), "11111.2222.11.11111111");
}

TEST_F(GameOver, NoPlaceShowsTheRefusalAndThePromptAtOnce) {
  WriteFile(MapsFile("scores.file"), kTable);
  // 10 is below the table's lowest score of 50, so there is no name to type and the click prompt
  // is due on the very first tick.
  game.score = 10;
  GameOverTick();
  EXPECT_EQ(TextAt(240, 120, 20), "SORRY,.NO.HIGH.SCORE");
  EXPECT_EQ(TextAt(276, 140, 11), "...........");
  EXPECT_EQ(TextAt(232, 400, 5), "CLICK");
  EXPECT_EQ(ReadFile(MapsFile("scores.file")), kTable);
}

TEST_F(GameOver, TranslateKeyMapsKeysToNameCharacters) {
  struct Case {
    std::vector<int> keys;
    bool shift;
    std::string typed;  // the first characters of the buffer afterwards
    int cursor;
  };
  // Space types an underscore, so a typed name never holds the blank that separates name and score
  // in the file. The thirteen punctuation keys with Shift leave eleven characters, since two of
  // them add nothing. In the row of other keys, VK_LEFT is 0x25 and so gives '%', and 0x141 is cut
  // to its low byte 0x41, giving 'A'. With Shift held, Backspace, Return and Escape neither edit
  // nor end the entry.
  const std::vector<Case> cases = {
      {{'Z', 'O', '0', '9'}, false, "zo09", 4},
      {{'Z', 'O', '0', '9'}, true, "ZO)(", 4},
      {{VK_SPACE}, false, "_", 1},
      {{VK_SPACE}, true, "_", 1},
      {{0x40, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5,
        VK_OEM_6, VK_OEM_7},
       false,
       "-;=,-./`[\\]'",
       12},
      {{0x40, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, 0xC1, VK_OEM_4,
        VK_OEM_5, VK_OEM_6, VK_OEM_7},
       true,
       "@:+<_>??{|\"",
       11},
      {{'1', '2', '3', '4', '5', '6', '7', '8'}, true, "!@#$%^&*", 8},
      // Other keys give the character of their code, or nothing.
      {{VK_LEFT, VK_DELETE, VK_NUMPAD0, VK_DIVIDE, VK_F1, VK_F12, 0x7C, 0x7D, 0xC1, 0x1F, 0x141}, false, "%.`op{|A", 8},
      {{VK_BACK, VK_RETURN, VK_ESCAPE}, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    // The comparison below reads up to the first NUL, so whatever the previous row typed has to be
    // cleared, not just the cursor.
    memset(game.nameBuffer, 0, sizeof game.nameBuffer);
    game.nameCursor = 0;
    game.nameEntryActive = 1;
    // TranslateKey receives only the key code; Shift reaches it through the held-key state set
    // here.
    HeadlessSetKey(VK_SHIFT, c.shift);
    for (int key : c.keys) TranslateKey(key);
    EXPECT_EQ(std::string(game.nameBuffer), c.typed);
    EXPECT_EQ(game.nameCursor, c.cursor);
    EXPECT_EQ(game.nameEntryActive, 1);
  }
}

TEST_F(GameOver, TypingStopsAtTwentyAndEnterCommitsThem) {
  game.nameEntryActive = 1;
  // Types A to Y. The first 20 letters fill positions 0 to 19, then u, v, w, x and y each
  // overwrite position 20 without moving the cursor.
  for (int i = 0; i < 25; ++i) TranslateKey('A' + i);
  EXPECT_EQ(game.nameCursor, 20);
  EXPECT_EQ(std::string(game.nameBuffer), "abcdefghijklmnopqrsty");  // the 21st shows the last key
  TranslateKey(VK_RETURN);
  // The commit ends at the cursor, so the extra character shown in the 21st position is not part
  // of the name.
  EXPECT_EQ(std::string(game.enteredName), "abcdefghijklmnopqrst");
  EXPECT_EQ(game.nameEntryActive, 0);
  EXPECT_EQ(game.nameCursor, 0);
  // The buffer is left full of spaces rather than NULs, so it is no longer a terminated string and
  // must be compared with an explicit length.
  EXPECT_EQ(std::string(game.nameBuffer, kNameSize), std::string(kNameSize, ' '));
}

// Backspace blanks the position it leaves as well as the one it moves to. At position 0 the cursor
// stays put but a space is still written there.
TEST_F(GameOver, BackspaceWritesSpaces) {
  game.nameEntryActive = 1;
  TranslateKey(VK_BACK);
  EXPECT_EQ(game.nameCursor, 0);
  // The length is given because the literal holds a NUL that would otherwise end the expected
  // string after the space.
  EXPECT_EQ(Typed(2), std::string(" \0", 2));

  Type({'A', 'B', 'C', VK_BACK});
  EXPECT_EQ(game.nameCursor, 2);
  // After A, B, C the cursor is at 3. Backspace moves it to 2 and leaves spaces at both 2 and 3. D
  // then overwrites position 2, and Return commits "abd" without the space behind it.
  EXPECT_EQ(Typed(4), std::string("ab  "));
  Type({'D', VK_RETURN});
  EXPECT_EQ(std::string(game.enteredName), "abd");

  // Over the spaces a previous entry left, from position 0.
  game.nameEntryActive = 1;
  Type({'X', VK_RETURN});
  EXPECT_EQ(std::string(game.enteredName), "x");
}

// Escape drops the typed letters and keeps enteredName as it was, yet the score is still saved.
// With no previous name the entry is stored with an empty one.
TEST_F(GameOver, EscapeSavesUnderThePreviousName) {
  for (const char* previous : {"", "prev"}) {
    SCOPED_TRACE(previous);
    WriteFile(MapsFile("scores.file"), kTable);
    strcpy(game.enteredName, previous);
    // The second pass reuses the same game, so it must look like a fresh visit. If scoreSaved
    // stayed set, the second score would not be written.
    game.rankChecked = 0;
    game.highScoreRank = -1;
    game.scoreSaved = 0;
    game.nameEntryState = NameEntryState::Typing;
    game.score = 425;
    GameOverTick();
    ASSERT_EQ(game.nameEntryActive, 1);
    Type({'N', 'E', 'W', VK_ESCAPE});
    EXPECT_EQ(game.nameEntryActive, 0);
    EXPECT_EQ(std::string(game.enteredName), previous);
    // Escape only ends the entry; this tick does the saving.
    GameOverTick();
    EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
    HighScoreEntry table[kHighScorePlaces];
    ReadHighScoreTable(table);
    // 425 falls between B's 450 and C's 400, so it takes index 2 and moves C to index 3.
    EXPECT_EQ(std::string(table[2].name), previous);
    EXPECT_EQ(table[2].score, 425);
    EXPECT_EQ(table[3].score, 400);
  }
}

// Through the window procedure: while typing, F1 and Escape are name keys;
// afterwards Escape quits again.
TEST_F(GameOver, F1AndEscapeBelongToNameEntryWhileTyping) {
  WriteFile(MapsFile("scores.file"), kTable);
  game.screen = Screen::GameOver;
  // 600 beats the whole table, so the next tick opens name entry, which is what makes F1 and
  // Escape name keys.
  game.score = 600;
  GameOverTick();
  MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_F1, 0);
  EXPECT_EQ(game.screen, Screen::GameOver);
  // VK_F1 is 0x70, the code of 'p', so the key types that letter instead of changing the screen.
  EXPECT_EQ(Typed(1), "p");
  MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(game.nameEntryActive, 0);
  // In the headless build a quit arrives as a HeadlessExit exception, which lets the test see it
  // without ending the process.
  EXPECT_THROW(MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0), HeadlessExit);
}

TEST_F(GameOver, TheScoreIsSavedOnceAndAClickOnThePromptLeaves) {
  WriteFile(MapsFile("scores.file"), kTable);
  game.screen = Screen::GameOver;
  game.score = 420;
  game.level = 7;
  game.lives = -1;
  GameOverTick();
  // Clicks do nothing while the name is typed.
  HeadlessSetPointer(220, 400);
  // The pointer is already on the prompt's spot with the button down, so only the unfinished name
  // keeps the screen from leaving.
  HeadlessSetKey(VK_LBUTTON, true);
  GameOverTick();
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_EQ(game.rankChecked, 1);
  // Released before the name is committed; a button still held over the spot could leave the
  // screen before the saved file is checked.
  HeadlessSetKey(VK_LBUTTON, false);

  Type({'Z', 'E', 'D', VK_RETURN});
  GameOverTick();
  // clang-format off
  const std::string saved = Table({{"A", 500}, {"B", 450}, {"zed", 420}, {"C", 400}, {"D", 350},
                                   {"E", 300}, {"F", 250}, {"G", 200}, {"H", 150}, {"I", 100}});
  // clang-format on
  EXPECT_EQ(ReadFile(MapsFile("scores.file")), saved);
  game.score = 9999;  // a second save would show this
  GameOverTick();
  EXPECT_EQ(ReadFile(MapsFile("scores.file")), saved);

  struct Click {
    int x, y;
    bool leaves;
  };
  // The click that leaves comes last, because it resets the state the misses depend on. The button
  // is never released between them, so a held button counts as soon as the pointer reaches the
  // spot. The spot is wider than the text: 220 works although the text starts at 232.
  for (Click c : {Click{211, 400, false}, Click{429, 400, false}, Click{220, 394, false}, Click{220, 400, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    HeadlessSetPointer(c.x, c.y);
    HeadlessSetKey(VK_LBUTTON, true);
    GameOverTick();
    EXPECT_EQ(game.screen, c.leaves ? Screen::Menu : Screen::GameOver);
  }
  // Leaving restores the lives and the name-entry fields for the next game but keeps level and
  // score. The entered name survives too, which is what Escape falls back on in a later entry.
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(game.level, 7);
  EXPECT_EQ(game.score, 9999);
  EXPECT_EQ(game.rankChecked, 0);
  EXPECT_EQ(game.highScoreRank, -1);
  EXPECT_EQ(game.nameEntryState, NameEntryState::Typing);
  EXPECT_EQ(game.scoreSaved, 0);
  EXPECT_EQ(std::string(game.gameOverMessage), "x");
  EXPECT_EQ(std::string(game.enteredName), "zed");
}

// Enter or Space leaves the prompt as a click does, but only a press made
// while the prompt shows: a key held from before (the Enter that ended the
// name, a Space held through the last ball) must not skip the screen.
TEST_F(GameOver, ContinueKeysLeaveGameOverOnlyWhenPressedAtThePrompt) {
  for (int key : {VK_RETURN, VK_SPACE}) {
    for (bool place : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key " << key << (place ? ", after a save" : ", no place"));
      WriteFile(MapsFile("scores.file"), kTable);
      game.screen = Screen::GameOver;
      game.score = place ? 420 : 10;
      game.lives = -1;
      // Held before the first tick, as when the key was already down as the game ended.
      HeadlessSetKey(key, true);
      GameOverTick();
      if (place) {
        // Typing: the key is a name key, and the screen stays.
        EXPECT_EQ(game.screen, Screen::GameOver);
        Type({'Z', VK_RETURN});
        GameOverTick();
        EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
      }
      // The prompt is showing by now in both variants, and the key has not been released since
      // before the visit.
      GameOverTick();
      EXPECT_EQ(game.screen, Screen::GameOver) << "a key held from before left the screen";
      HeadlessSetKey(key, false);
      // The release needs a tick of its own to be noticed. Releasing and pressing again between
      // two ticks would look like one long hold.
      GameOverTick();
      EXPECT_EQ(game.screen, Screen::GameOver);
      HeadlessSetKey(key, true);
      GameOverTick();
      EXPECT_EQ(game.screen, Screen::Menu);
      EXPECT_EQ(game.lives, 3);
      EXPECT_EQ(game.rankChecked, 0);
      EXPECT_EQ(game.nameEntryState, NameEntryState::Typing);
      // Leaving clears the flag, so the next visit again asks for a release first.
      EXPECT_EQ(game.continueKeysReleased, 0);
      // Otherwise Return would still be down when the passes for Space begin.
      HeadlessSetKey(key, false);
    }
  }
}

// The text covers x 232 to 408, which is 22 characters of 8 pixels, and both ends light up. HERE
// is drawn from row 2 at all times, so only the other words change.
TEST_F(GameOver, PromptHighlightCoversOnlyTheText) {
  WriteFile(MapsFile("scores.file"), kTable);
  // Filled with the key colour, the pointer picture becomes invisible and cannot cover the
  // characters being read back.
  std::fill(game.cursorImage->pixels.begin(), game.cursorImage->pixels.end(), kKeyColour);
  game.score = 1;
  struct Case {
    int x;
    const char* rows;
  };
  for (Case c : {Case{232, "22222.2222.22.22222222"}, Case{408, "22222.2222.22.22222222"},
                 Case{231, "11111.2222.11.11111111"}, Case{409, "11111.2222.11.11111111"}}) {
    SCOPED_TRACE(c.x);
    HeadlessSetPointer(c.x, 400);
    GameOverTick();
    EXPECT_EQ(RowsAt(232, 400, 22), c.rows);
  }
}

// Without a file even a score of 10 comes first. The save still writes all ten places, so the new
// entry is followed by nine lines with an empty name and the score 0.
TEST_F(GameOver, AMissingTableStillGivesAPlaceAndAFullFile) {
  game.score = 10;
  GameOverTick();
  EXPECT_EQ(game.highScoreRank, 1);
  Type({'Q', VK_RETURN});
  GameOverTick();
  std::string expected = "q 10\r\n";
  for (int i = 0; i < 9; ++i) expected += " 0\r\n";
  EXPECT_EQ(ReadFile(MapsFile("scores.file")), expected + "\xA9\r\n");
}

// Game over with score, the name typed and Return pressed; the frame after it
// saves. The boxes shown come back, and the screen must still be there.
std::vector<std::string> SaveAtGameOver(int score, std::initializer_list<int> name) {
  game.screen = Screen::GameOver;
  game.rankChecked = 0;
  game.highScoreRank = -1;
  game.scoreSaved = 0;
  game.nameEntryState = NameEntryState::Typing;
  game.score = score;
  GameOverTick();
  EXPECT_EQ(game.nameEntryActive, 1);
  Type(name);
  TranslateKey(VK_RETURN);
  // Drops earlier boxes, so the returned list holds only what the saving tick showed.
  HeadlessForgetMessageBoxes();
  GameOverTick();
  EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
  EXPECT_EQ(game.screen, Screen::GameOver);
  return HeadlessMessageBoxes();
}

// PlaceFoundUnderTheLock: a game waits at name entry while another saves a
// better score; the first is saved below it, not at the place it was shown.
TEST_F(GameOver, PlaceFoundUnderTheLockWhenAnotherGameSavedMeanwhile) {
  WriteFile(MapsFile("scores.file"), kTable);
  game.screen = Screen::GameOver;
  game.score = 470;
  GameOverTick();
  ASSERT_EQ(game.highScoreRank, 2);
  // The other games finish while this one's name is typed.
  ASSERT_EQ(InsertHighScore("TWO", 480), HighScoreSave::Saved);
  ASSERT_EQ(InsertHighScore("ONE", 900), HighScoreSave::Saved);
  Type({'L', 'A', 'T', 'E', VK_RETURN});
  GameOverTick();
  // clang-format off
  EXPECT_EQ(ReadFile(MapsFile("scores.file")),
            Table({{"ONE", 900}, {"A", 500}, {"TWO", 480}, {"late", 470}, {"B", 450}, {"C", 400}, {"D", 350},
                   {"E", 300}, {"F", 250}, {"G", 200}}));
  // clang-format on

  // Ten better scores saved meanwhile: this one has no place left, and that
  // is no failure.
  std::string better;
  // The scores run from 1000 down to 991, all above the 460 used below.
  for (int i = 0; i < 10; ++i) better += "P" + std::to_string(i) + " " + std::to_string(1000 - i) + "\r\n";
  WriteFile(MapsFile("scores.file"), kTable);
  game.screen = Screen::GameOver;
  game.rankChecked = 0;
  game.highScoreRank = -1;
  game.scoreSaved = 0;
  game.nameEntryState = NameEntryState::Typing;
  game.score = 460;
  GameOverTick();
  ASSERT_EQ(game.highScoreRank, 2);
  // Replaced after the rank was shown and before the save, so the shown rank of 2 is out of date
  // when the tick saves.
  WriteFile(MapsFile("scores.file"), better + "\xA9\r\n");
  HeadlessForgetMessageBoxes();
  Type({'X', VK_RETURN});
  GameOverTick();
  EXPECT_EQ(ReadFile(MapsFile("scores.file")), better + "\xA9\r\n");
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

// SavesWithoutLocksWhereNoneExist: a file system that refuses locks still
// keeps the score.
TEST_F(GameOver, SavesWithoutLocksWhereNoneExist) {
  for (int error : {ENOLCK, EOPNOTSUPP}) {
    SCOPED_TRACE(error);
    WriteFile(MapsFile("scores.file"), kTable);
    InjectLockError(error);
    std::vector<std::string> boxes = SaveAtGameOver(475, {'N', 'L'});
    InjectLockError(0);
    EXPECT_TRUE(boxes.empty());
    // 20 bytes cover the first two lines (7 and 8 bytes) and "B 450", enough to show 475 between
    // its neighbours.
    EXPECT_EQ(ReadFile(MapsFile("scores.file")).substr(0, 20), "A 500\r\nnl 475\r\nB 450");
  }
}

// UnableToSaveIsTold: every other way a save can fail says so in one box, the
// old table (or link) stays as it was, and the screen goes on.
TEST_F(GameOver, UnableToSaveIsToldOnceAndTheGameGoesOn) {
  const std::vector<std::string> kTold = {"Error: Unable to save the high score table"};
  const std::filesystem::path table = MapsFile("scores.file");
  // Each case pairs a function that causes the failure with one that undoes it. They are plain
  // function pointers, so the lambdas cannot capture anything.
  struct Case {
    const char* what;
    void (*arrange)(const std::filesystem::path& table);
    void (*after)();
  };
  // Static so that the captureless lambdas can share the descriptor between arranging and undoing.
  static int holder = -1;
  const Case cases[] = {
      {"a full disk", [](const std::filesystem::path&) { InjectTextWriteFailure(0); },
       [] { InjectTextWriteFailure(-1); }},
      {"the lock held past the wait (a game stopped in its save)",
       [](const std::filesystem::path& at) {
         // An flock lock belongs to the open file description, so this separate open blocks the
         // game's own lock even within one process. Closing the descriptor releases it.
         holder = open(at.c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(flock(holder, LOCK_EX), 0);
       },
       [] { close(holder); }},
      {"the table's link leads nowhere",
       [](const std::filesystem::path& at) {
         std::filesystem::remove(at);
         std::filesystem::create_symlink("../gone/scores.file", at);
       },
       [] {}},
      {"the table's links loop",
       [](const std::filesystem::path& at) {
         std::filesystem::remove(at);
         // Together with the next link this makes a circle: scores.file leads to other, and other
         // back to scores.file. Relative targets are resolved from the folder the link is in.
         std::filesystem::create_symlink("other", at);
         std::filesystem::create_symlink("scores.file", at.parent_path() / "other");
       },
       [] {}},
      {"a lock error of another kind", [](const std::filesystem::path&) { InjectLockError(EIO); },
       [] { InjectLockError(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is rebuilt for each case. A link left by the previous one would otherwise be
    // followed when the fresh table is written.
    std::filesystem::remove_all(scratch_ / "maps");
    std::filesystem::create_directory(scratch_ / "maps");
    WriteFile(table, kTable);
    const std::string before = ReadFile(table);
    c.arrange(table);
    // Checked after arranging, since only some cases turn the table into a link. For those the
    // link's own target text is compared, because there is no file behind it to read.
    const bool wasLink = std::filesystem::is_symlink(table);
    const std::filesystem::path link = wasLink ? std::filesystem::read_symlink(table) : std::filesystem::path();
    EXPECT_EQ(SaveAtGameOver(480, {'L', 'O', 'S', 'T'}), kTold);
    c.after();
    if (wasLink) {
      ASSERT_TRUE(std::filesystem::is_symlink(table));
      EXPECT_EQ(std::filesystem::read_symlink(table), link) << "the player's link was changed";
    } else {
      EXPECT_EQ(ReadFile(table), before);
    }
    // The screen goes on and leaves as ever.
    HeadlessSetPointer(220, 400);
    HeadlessSetKey(VK_LBUTTON, true);
    GameOverTick();
    // The next case saves with the pointer still on the prompt, so a held button could leave the
    // screen during its save.
    HeadlessSetKey(VK_LBUTTON, false);
    EXPECT_EQ(game.screen, Screen::Menu);
  }
}

// UnableToSaveIsTold in a folder that cannot be written, with the table there
// and without it. Its write bits go; root writes into any folder whatever its
// mode, so for root the folder is mounted read-only instead, in a child with
// mounts of its own.
TEST_F(GameOver, UnableToSaveIsToldInAReadOnlyFolder) {
  // The child's results reach the parent only as exit codes, as a failed expectation there would
  // be recorded in the child's copy of the test.
  enum Exit { kTold = 0, kNoReadOnlyMount = 10, kNotTold = 11, kTableChanged = 12 };
  for (bool tableThere : {true, false}) {
    SCOPED_TRACE(tableThere ? "the table there" : "no table yet");
    std::filesystem::remove(MapsFile("scores.file"));
    if (tableThere) WriteFile(MapsFile("scores.file"), kTable);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // If the child hangs, the alarm signal kills it after 20 seconds, and the parent then fails
      // at WIFEXITED instead of waiting forever.
      alarm(20);
      const std::string maps = (scratch_ / "maps").string();
      // For root the steps depend on their order: a mount namespace of its own, then all mounts
      // made private so nothing spreads outside, then the folder bound onto itself, and only then
      // that bind remounted read-only. The read-only flag needs the separate remount to take
      // effect on a bind.
      if (geteuid() != 0
              ? chmod(maps.c_str(), 0555) != 0
              : unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount(maps.c_str(), maps.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                    mount(nullptr, maps.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process.
        _exit(kNoReadOnlyMount);
      }
      game.screen = Screen::GameOver;
      game.score = 480;
      GameOverTick();
      Type({'R', 'O', VK_RETURN});
      HeadlessForgetMessageBoxes();
      GameOverTick();
      if (HeadlessMessageBoxes() != std::vector<std::string>{"Error: Unable to save the high score table"})
        _exit(kNotTold);
      // With no table beforehand, reading must still give nothing, so a failed save may not leave
      // a new file behind.
      if (ReadFile(MapsFile("scores.file")) != (tableThere ? kTable : "")) _exit(kTableChanged);
      _exit(kTold);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that is not root changed the mode of the real folder, so the write bits must come
    // back before the next pass can replace the table.
    chmod((scratch_ / "maps").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoReadOnlyMount)
      GTEST_SKIP() << "root, and no read-only mount of our own here (unshare or mount refused)";
    EXPECT_EQ(WEXITSTATUS(status), kTold);
  }
}

}  // namespace
}  // namespace screens_test
