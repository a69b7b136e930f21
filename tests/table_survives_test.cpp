// The score table is the one file the game writes. Whatever happens while it
// is being rewritten (the process killed at any moment, a full disk), the file
// must afterwards be a whole table: the old one or a new one, never a part.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/text_stream.h"
#include "render/display.h"
#include "screens/game_over.h"
#include "screens/high_score_table.h"
#include "tests/scratch_folder.h"

namespace {

const std::string kStartingTable =
    "ACE 25000\r\nNOVA 21500\r\nBLOCKHEAD 18250\r\nPIXIE 15000\r\nZIPPY 12400\r\n"
    "MAVERICK 9800\r\nLUNA 7300\r\nBOUNCER 5150\r\nROOKIE 3000\r\nNEWBIE 1000\r\n\xA9\r\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// One entry as the game writes it: a name of up to 29 characters with no
// space or line break, a space, a signed decimal score.
bool IsEntryLine(const std::string& line) {
  size_t space = line.find(' ');
  if (space == std::string::npos || space > 29 || line.find_first_of("\r\n") != std::string::npos) return false;
  size_t digits = space + 1 + (line.compare(space + 1, 1, "-") == 0 ? 1 : 0);
  return digits < line.size() && line.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Ten entries, then the terminator line, and nothing more.
bool IsWholeTable(const std::string& bytes) {
  size_t at = 0;
  for (int place = 0; place < 10; ++place) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos || !IsEntryLine(bytes.substr(at, end - at))) return false;
    at = end + 2;
  }
  return bytes.compare(at, std::string::npos, "\xA9\r\n") == 0;
}

class TableSurvives : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WithFolder("maps").Enter();
    WriteFile(Table(), kStartingTable);
    HeadlessReset();
    game = GameState{};
  }
  void TearDown() override {
    InjectTextWriteFailure(-1);
    game = GameState{};
  }
  std::filesystem::path Table() const { return scratch_ / "maps" / "scores.file"; }
  // What the folder holds besides the table: a rewrite that failed must not
  // leave its half-written file behind.
  int StrayFiles() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_ / "maps")) {
      if (entry.path().filename() != "scores.file") ++count;
    }
    return count;
  }

  ScratchFolder scratch_{"table"};
};

TEST_F(TableSurvives, KilledAtAnyMomentOfARewrite) {
  std::mt19937 random(20240611);
  constexpr int kKills = 300;
  int killedMidWrite = 0;
  for (int round = 0; round < kKills; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);  // never outlive a parent that failed to kill
      for (int32_t write = 0;; ++write) {
        InsertHighScore(write % 2 ? "RUNNER" : "", 30000 - write % 29000);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";

    std::string bytes = ReadFile(Table());
    ASSERT_TRUE(IsWholeTable(bytes)) << "after kill " << round << " the table reads:\n" << bytes;
    // A kill between creating the new file and renaming it leaves that file;
    // it is never taken for the table. Cleared so each round starts alike.
    for (const auto& entry : std::filesystem::directory_iterator(scratch_ / "maps")) {
      if (entry.path().filename() != "scores.file") {
        ++killedMidWrite;
        std::filesystem::remove(entry.path());
      }
    }
  }
  // Some kills must have struck during a write, or the test proved nothing.
  EXPECT_GT(killedMidWrite, 0);
}

// A disk that fills up, or a file-size limit: every write beyond a few bytes
// is refused for size.
TEST_F(TableSurvives, AFullDiskLeavesTheOldTableAndTheGameGoesOn) {
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{40}, rlim_t{100}}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // FileSizeLimitFailsTheSave: the signal is left as a session sets it,
      // so a write refused for size would end this child.
      rlimit size{limit, limit};
      setrlimit(RLIMIT_FSIZE, &size);
      // The whole game-over road: place found, name typed, table saved.
      if (!CreateMainWindow() || !InitDirectDraw()) _exit(2);
      game.screen = Screen::GameOver;
      game.score = 99999;
      GameOverTick();
      if (game.highScoreRank != 1 || game.nameEntryActive != 1) _exit(3);
      TranslateKey('A');
      TranslateKey(VK_RETURN);
      GameOverTick();
      if (game.nameEntryState != NameEntryState::Saved) _exit(4);
      // UnableToSaveIsTold: once, in the game's own box.
      if (HeadlessMessageBoxes() != std::vector<std::string>{"Error: Unable to save the high score table"}) _exit(6);
      // And the screen still runs and leaves as ever.
      HeadlessSetPointer(300, 400);
      HeadlessSetKey(VK_LBUTTON, true);
      GameOverTick();
      _exit(game.screen == Screen::Menu ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the game did not survive the failed save";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(Table()), kStartingTable);
    EXPECT_EQ(StrayFiles(), 0);
  }
}

// The same with a failure injected after every possible number of bytes.
TEST_F(TableSurvives, AWriteFailingAtAnyByteLeavesTheOldTable) {
  game.score = 99999;
  for (long budget = 0; budget < static_cast<long>(kStartingTable.size()); ++budget) {
    InjectTextWriteFailure(budget);
    ASSERT_EQ(InsertHighScore("NEWNAME", game.score), HighScoreSave::Failed);
    ASSERT_EQ(ReadFile(Table()), kStartingTable) << "a failure after " << budget << " bytes";
    ASSERT_EQ(StrayFiles(), 0);
  }
  // With room for the whole table the rewrite goes through.
  InjectTextWriteFailure(-1);
  EXPECT_EQ(InsertHighScore("NEWNAME", game.score), HighScoreSave::Saved);
  std::string bytes = ReadFile(Table());
  EXPECT_TRUE(IsWholeTable(bytes));
  EXPECT_EQ(bytes.substr(0, 14), "NEWNAME 99999\r");
}

}  // namespace
