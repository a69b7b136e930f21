// The score table file: its reading, its safe rewrite, and the screen that
// shows it.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "screens/front_end.h"
#include "screens/game_over.h"
#include "screens/high_score_table.h"
#include "screens/high_scores.h"
#include "screens_fixture.h"
#include "tests/bytes_read.h"

namespace screens_test {
namespace {

using HighScoreTable = ScreensTest;

using Entries = std::vector<std::pair<std::string, int>>;

// The bytes of a table file as the game writes it.
std::string TableBytes(const Entries& entries) {
  std::string bytes;
  for (const auto& [name, score] : entries) bytes += name + " " + std::to_string(score) + "\r\n";
  return bytes + "\xA9\r\n";
}

const Entries kTen = {{"ANN", 1000}, {"BEN", 900}, {"CAT", 800}, {"DAN", 700}, {"EVE", 600},
                      {"FAY", 500},  {"GUS", 400}, {"HAL", 300}, {"IVY", 200}, {"JO", 100}};

Entries ReadTable() {
  HighScoreEntry table[kHighScorePlaces];
  ReadHighScoreTable(table);
  Entries entries;
  for (const HighScoreEntry& e : table) entries.emplace_back(e.name, e.score);
  return entries;
}

std::string ScoreRow(int line) { return std::string(game.scoreLines[line], strnlen(game.scoreLines[line], 80)); }

// UnreadableTableIsNoEmptyTable: a table that is there but cannot be read
// earns a score no place against its empty places, the player is told at
// once that the score cannot be saved, and the table is never written over.
TEST_F(HighScoreTable, UnreadableTableIsNoEmptyTableNoPlaceAnnouncedAndTheSaveTold) {
  const std::string table = MapsFile("scores.file").string();
  struct Case {
    const char* what;
    bool (*arrange)(const std::string& table);  // false: this system cannot pose it
    void (*after)();
  };
#ifdef _WIN32
  static int holder = -1;
#endif
  const Case cases[] = {
#ifdef _WIN32
      // Windows lets a program open a file so that no other may read it.
      {"the table held by another program",
       [](const std::string& at) { return (holder = _sopen(at.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW)) >= 0; },
       [] { _close(holder); }},
#else
      // Root, and the page's file system, read it anyway: then the case
      // cannot be posed here.
      {"a table not ours to read",
       [](const std::string& at) {
         if (chmod(at.c_str(), 0) != 0) return false;
         FILE* file = std::fopen(at.c_str(), "rb");
         if (file != nullptr) std::fclose(file);
         return file == nullptr;
       },
       [] {}},
#endif
  };
  int posed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(table);
    WriteFile(table, TableBytes(kTen));
    if (!c.arrange(table)) {
      std::filesystem::permissions(table, std::filesystem::perms::owner_all);
      continue;
    }
    ++posed;
    game = GameState{};
    game.screen = Screen::GameOver;
    game.score = 5000;
    HeadlessForgetMessageBoxes();
    GameOverTick();
    EXPECT_EQ(game.highScoreRank, -1) << "a place announced against a table never read";
    EXPECT_EQ(game.nameEntryState, NameEntryState::NoHighScore);
    EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{"Error: Unable to save the high score table"});
    EXPECT_EQ(InsertHighScore("LOST", 5000), HighScoreSave::Failed);
    // The score screen says it cannot read the table, rather than showing none.
    game.screen = Screen::HighScores;
    HeadlessForgetMessageBoxes();
    HighScoresTick();
    EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{"Error: Unable to read the high score table"});
    c.after();
    std::filesystem::permissions(table, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile(table), TableBytes(kTen)) << "the table was written over";
  }
  if (posed == 0) GTEST_SKIP() << "every file is readable here (root, or the page's files): no unreadable table";
}

#ifdef _WIN32
// Windows refuses to put a new file over a read-only one; the game refuses
// first, as Wine would replace it, and the player is told.
TEST_F(HighScoreTable, ReadOnlyTableIsNotReplacedAndTheSaveTold) {
  const std::string table = MapsFile("scores.file").string();
  WriteFile(table, TableBytes(kTen));
  ASSERT_EQ(_chmod(table.c_str(), _S_IREAD), 0);
  game.screen = Screen::GameOver;
  game.score = 5000;
  GameOverTick();
  EXPECT_EQ(game.highScoreRank, 1);
  const int name[] = {'R', 'O', VK_RETURN};
  for (int key : name) TranslateKey(key);
  HeadlessForgetMessageBoxes();
  GameOverTick();
  EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{"Error: Unable to save the high score table"});
  _chmod(table.c_str(), _S_IREAD | _S_IWRITE);
  EXPECT_EQ(ReadFile(table), TableBytes(kTen));
}
#endif

// PlaceFoundUnderTheLock: the entry goes where its score belongs in the table
// as the save finds it, so the table stays sorted.
TEST_F(HighScoreTable, InsertPutsTheScoreAtItsPlaceAndMovesTheLowerPlacesDown) {
  struct Case {
    int score;
    HighScoreSave result;
    Entries expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {1234, HighScoreSave::Saved,
       {{"NEW", 1234}, {"ANN", 1000}, {"BEN", 900}, {"CAT", 800}, {"DAN", 700}, {"EVE", 600}, {"FAY", 500},
        {"GUS", 400}, {"HAL", 300}, {"IVY", 200}}},
      {250, HighScoreSave::Saved,
       {{"ANN", 1000}, {"BEN", 900}, {"CAT", 800}, {"DAN", 700}, {"EVE", 600}, {"FAY", 500}, {"GUS", 400},
        {"HAL", 300}, {"NEW", 250}, {"IVY", 200}}},
      {101, HighScoreSave::Saved,
       {{"ANN", 1000}, {"BEN", 900}, {"CAT", 800}, {"DAN", 700}, {"EVE", 600}, {"FAY", 500}, {"GUS", 400},
        {"HAL", 300}, {"IVY", 200}, {"NEW", 101}}},
      {900, HighScoreSave::Saved,  // an equal score goes below the one already there
       {{"ANN", 1000}, {"BEN", 900}, {"NEW", 900}, {"CAT", 800}, {"DAN", 700}, {"EVE", 600}, {"FAY", 500},
        {"GUS", 400}, {"HAL", 300}, {"IVY", 200}}},
      {100, HighScoreSave::NoPlace, kTen},
      {-5, HighScoreSave::NoPlace, kTen},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score);
    WriteFile(MapsFile("scores.file"), TableBytes(kTen));
    EXPECT_EQ(InsertHighScore("NEW", c.score), c.result);
    EXPECT_EQ(ReadFile(MapsFile("scores.file")), TableBytes(c.expected));
  }
  EXPECT_EQ(TemporariesLeft(), 0u);
}

TEST_F(HighScoreTable, AnEmptyNameIsWrittenAndReadBack) {
  WriteFile(MapsFile("scores.file"), TableBytes(kTen));
  InsertHighScore("", 750);
  std::string bytes = ReadFile(MapsFile("scores.file"));
  EXPECT_NE(bytes.find("\r\n 750\r\n"), std::string::npos);
  Entries table = ReadTable();
  EXPECT_EQ(table[3], (std::pair<std::string, int>{"", 750}));
  EXPECT_EQ(table[4], (std::pair<std::string, int>{"DAN", 700}));
  EXPECT_EQ(table[9], (std::pair<std::string, int>{"IVY", 200}));

  HighScoresTick();
  EXPECT_EQ(ScoreRow(3), std::string(26, ' ') + "750");
  EXPECT_EQ(TextAt(200 + 26 * 8, 150, 4), "750.");
}

// Files the game did not write itself: whatever can be read is kept, every
// place after it is empty, and a rewrite makes a complete table again.
TEST_F(HighScoreTable, DamagedFilesGiveEmptyPlaces) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    Entries readable;   // the leading places read; the rest must be empty
  };
  const std::string name35(35, 'N');
  // clang-format off
  const std::vector<Case> cases = {
      {"no file", "", {}},
      {"three entries", "ANN 1000\r\nBEN 900\r\nCAT 800\r\n\xA9\r\n", {{"ANN", 1000}, {"BEN", 900}, {"CAT", 800}}},
      {"no terminator, no last break", "ANN 1000\nBEN 900", {{"ANN", 1000}, {"BEN", 900}}},
      {"a score that is not a number", "ANN 1000\nBEN lots\nCAT 800\n", {{"ANN", 1000}}},
      {"an overlong name", name35 + " 950\nBEN 900\n", {{std::string(29, 'N'), 950}, {"BEN", 900}}},
      {"a 29-character name", "ANN 1000\n" + std::string(29, 'M') + " 940\nBEN 900\n",
       {{"ANN", 1000}, {std::string(29, 'M'), 940}, {"BEN", 900}}},
      // An entry reads at most a few hundred bytes, so no file holds the screens long.
      {"a name of thousands of bytes", "ANN 1000\n" + std::string(5000, 'N') + " 950\nBEN 900\n", {{"ANN", 1000}}},
      {"thousands of spaces before a score", "ANN 1000\nBOB" + std::string(5000, ' ') + "950\n", {{"ANN", 1000}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(MapsFile("scores.file"));
    if (!c.bytes.empty()) WriteFile(MapsFile("scores.file"), c.bytes);
    Entries table = ReadTable();
    Entries expected = c.readable;
    expected.resize(kHighScorePlaces, {"", 0});
    EXPECT_EQ(table, expected);

    // A rewrite with the new entry below the readable ones gives ten entries.
    int place = static_cast<int>(c.readable.size()) + 1;
    EXPECT_EQ(InsertHighScore("NEW", 5), HighScoreSave::Saved);
    expected.insert(expected.begin() + place - 1, {"NEW", 5});
    expected.resize(kHighScorePlaces);
    EXPECT_EQ(ReadFile(MapsFile("scores.file")), TableBytes(expected));
  }
}

// EntryCutReadsAsTheEnd: the bound of 256 bytes an entry falls inside its
// score, after it, or inside its line break; the entry is whole or absent.
TEST_F(HighScoreTable, EntryCutReadsAsTheEndNeverAsAShorterNumber) {
  // The name, a space, four digits and CR LF: 256 bytes in all at 249.
  constexpr size_t kLongestWhole = 249;
  for (size_t length = kLongestWhole - 8; length <= kLongestWhole + 8; ++length) {
    SCOPED_TRACE(length);
    WriteFile(MapsFile("scores.file"), "ANN 1000\r\n" + std::string(length, 'N') + " 1100\r\nBEN 900\r\n\xA9\r\n");
    Entries expected = {{"ANN", 1000}};
    if (length <= kLongestWhole) expected.insert(expected.end(), {{std::string(29, 'N'), 1100}, {"BEN", 900}});
    expected.resize(kHighScorePlaces, {"", 0});
    EXPECT_EQ(ReadTable(), expected);
  }
}

TEST_F(HighScoreTable, AFailedRewriteLeavesTheOldTable) {
  const std::string old = TableBytes(kTen);
  for (long bytesBeforeFailure : {0L, 1L, 40L, 80L}) {
    SCOPED_TRACE(testing::Message() << "writes fail after " << bytesBeforeFailure << " bytes");
    WriteFile(MapsFile("scores.file"), old);
    InjectTextWriteFailure(bytesBeforeFailure);
    EXPECT_EQ(InsertHighScore("NEW", 5000), HighScoreSave::Failed);
    InjectTextWriteFailure(-1);
    EXPECT_EQ(ReadFile(MapsFile("scores.file")), old);
    EXPECT_EQ(TemporariesLeft(), 0u) << "a temporary file was left behind";
  }
}

TEST_F(HighScoreTable, ScreenPadsNamesToTheScoreColumn) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> rows;  // the first rows; all later rows stay empty
  };
  const std::string pad22(22, ' ');
  // clang-format off
  const std::vector<Case> cases = {
      {"one entry", "BOB 500\r\n\xA9\r\n", {"BOB" + pad22 + " 500"}},
      {"several spaces", "BOB   500\n", {"BOB" + pad22 + " 500"}},
      {"an empty name", " 75\n", {std::string(26, ' ') + "75"}},
      {"a name past column 25", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 7\n", {"ABCDEFGHIJKLMNOPQRSTUVWXY 7"}},
      {"no terminator", "A 1\nB 2", {"A" + std::string(24, ' ') + " 1", "B" + std::string(24, ' ') + " 2"}},
      {"nothing after the terminator", "A 1\n\xA9\nB 2\n", {"A" + std::string(24, ' ') + " 1"}},
      {"an 85-character line wraps", std::string(85, 'x'), {std::string(80, 'x'), "xxxxx"}},
      {"no file", "", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(MapsFile("scores.file"));
    if (!c.bytes.empty()) WriteFile(MapsFile("scores.file"), c.bytes);
    memset(game.scoreLines, 0, sizeof game.scoreLines);
    game.scoresLoaded = game.scoreLine = game.scoreColumn = 0;
    game.screen = Screen::HighScores;
    HighScoresTick();
    EXPECT_EQ(game.scoresLoaded, 1);
    for (int line = 0; line < kScoreLines; ++line) {
      std::string expected = line < static_cast<int>(c.rows.size()) ? c.rows[line] : "";
      EXPECT_EQ(ScoreRow(line), expected) << "line " << line;
    }
  }
}

TEST_F(HighScoreTable, ScreenLayoutAndGridOverflow) {
  std::string many;
  for (int i = 0; i < 30; ++i) many += "P" + std::to_string(i) + " " + std::to_string(i) + "\n";
  WriteFile(MapsFile("scores.file"), many);
  HighScoresTick();
  EXPECT_EQ(TextAt(276, 25, 11), "HIGH.SCORES");
  EXPECT_EQ(TextAt(200, 100, 31), "PLAYER....................SCORE");
  EXPECT_EQ(TextAt(200, 120, 2), "P0");
  EXPECT_EQ(TextAt(408, 120, 1), "0");  // under the S of SCORE
  EXPECT_EQ(TextAt(200, 120 + 10 * 19, 3), "P19");
  EXPECT_EQ(game.scoreLine, 20);
  EXPECT_EQ(TextAt(212, 400, 5), "PRESS");
}

// ScreenReadsOnlyWhatItShows: line breaks past the last row end the reading,
// so a table of millions of them costs the screen a few kilobytes.
TEST_F(HighScoreTable, ScreenReadsOnlyWhatItShowsOfATableOfLineBreaks) {
  WriteFile(MapsFile("scores.file"), std::string(8 << 20, '\n') + "LATE 5\r\n");
  const uint64_t before = BytesReadSoFar();
  HighScoresTick();
  EXPECT_LT(BytesReadSoFar() - before, 64u << 10);
  EXPECT_EQ(game.scoreLine, kScoreLines);
  for (int line = 0; line < kScoreLines; ++line)
    EXPECT_EQ(ScoreRow(line).find_first_not_of(' '), std::string::npos) << line;
}

TEST_F(HighScoreTable, LeavingBlanksTheGridAndTheNextVisitShowsARewrite) {
  WriteFile(MapsFile("scores.file"), TableBytes(kTen));
  HighScoresTick();
  EXPECT_EQ(ScoreRow(0).substr(0, 3), "ANN");
  HeadlessSetKey(VK_SPACE, true);
  HighScoresTick();
  HeadlessSetKey(VK_SPACE, false);
  EXPECT_EQ(game.screen, Screen::Menu);
  EXPECT_EQ(game.scoresLoaded, 0);
  EXPECT_EQ(game.scoreLine, 0);
  EXPECT_EQ(game.scoreColumn, 0);
  for (int line = 0; line < kScoreLines; ++line) EXPECT_EQ(ScoreRow(line), " ") << "line " << line;

  InsertHighScore("ZED", 2000);
  game.screen = Screen::HighScores;
  HighScoresTick();
  EXPECT_EQ(ScoreRow(0), "ZED" + std::string(22, ' ') + " 2000");
  EXPECT_EQ(ScoreRow(9), "IVY" + std::string(22, ' ') + " 200");
  EXPECT_EQ(ScoreRow(10), " ");
  EXPECT_EQ(TextAt(200, 120, 3), "ZED");
  EXPECT_EQ(TextAt(408, 120, 4), "2000");
}

}  // namespace
}  // namespace screens_test
