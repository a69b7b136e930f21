// Odd things where the game's files belong: a FIFO, a folder or a device in
// place of a file, a score table reached through symbolic links, two games
// saving one table at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/os_file.h"
#include "platform/shared/gdi.h"
#include "platform/shared/riff.h"
#include "platform/shared/text_stream.h"
#include "screens/high_score_table.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// No FIFO can hold a reader on Windows: nothing to end with an alarm.
unsigned alarm(unsigned) { return 0; }
#endif

const std::string kTable =
    "ACE 25000\r\nNOVA 21500\r\nBLOCKHEAD 18250\r\nPIXIE 15000\r\nZIPPY 12400\r\n"
    "MAVERICK 9800\r\nLUNA 7300\r\nBOUNCER 5150\r\nROOKIE 3000\r\nNEWBIE 1000\r\n\xA9\r\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class OddFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WithFolder("maps").Enter();
    HeadlessReset();
    game = GameState{};
  }
  void TearDown() override { game = GameState{}; }
  ScratchFolder scratch_{"odd"};
  const fs::path folder_ = scratch_.path();
};

// Every reader, and the table's rewrite and lock, turn each of these away at
// once, as they would a missing file. A reader that opened a FIFO and waited
// for a writer would never return: the alarm ends the test instead.
// On Windows a device is a name that stands for one in every folder (NUL);
// it has no FIFOs.
TEST_F(OddFiles, NotAFileReadsAsMissingWithoutWaiting) {
  enum Kind { Fifo, Folder, Device };
#ifdef _WIN32
  const Kind kinds[] = {Folder, Device};
  const bool deviceIsLink = false;
#else
  const Kind kinds[] = {Fifo, Folder, Device};
  const bool deviceIsLink = true;
#endif
  for (Kind kind : kinds) {
    SCOPED_TRACE(kind == Fifo ? "a FIFO" : kind == Folder ? "a folder" : "a device");
#ifdef _WIN32
    const fs::path odd = folder_ / (kind == Device ? "NUL" : "odd");
    if (kind == Folder) fs::remove_all(odd);
#else
    const fs::path odd = folder_ / "odd";
    fs::remove_all(odd);
    if (kind == Fifo) {
      ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
    }
    if (kind == Device) fs::create_symlink("/dev/zero", odd);
#endif
    if (kind == Folder) fs::create_directory(odd);
    const std::string name = odd.string();
    const fs::file_type type = fs::status(odd).type();
    alarm(20);
    EXPECT_EQ(OpenTextStream(name.c_str(), "r"), nullptr);
    EXPECT_EQ(OpenTextStream(name.c_str(), "w"), nullptr);
    EXPECT_EQ(mmioOpenA(name.c_str(), nullptr, MMIO_ALLOCBUF), nullptr);
    EXPECT_EQ(LoadImageA(name.c_str(), IMAGE_BITMAP, 8, 8, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(OpenTextStreamForReplace(name.c_str()), nullptr);
    RewriteLock lock;
    EXPECT_EQ(LockRewrite(name.c_str(), &lock), RewriteLockAnswer::Failed);
    alarm(0);
    EXPECT_EQ(fs::status(odd).type(), type) << "it was replaced";
    EXPECT_EQ(fs::is_symlink(odd), kind == Device && deviceIsLink);
  }
}

// TwoGamesSavingBothKeepTheirEntries: while another game holds the table's
// rewrite lock, a save waits for it and, held past the wait, changes nothing;
// once it is let go the save goes in. One process holding the lock by a
// handle of its own stands for the other game, so this runs on Windows too.
TEST_F(OddFiles, HeldRewriteLockKeepsTheSaveOutUntilItIsLetGo) {
  WriteFile("maps/scores.file", kTable);
  RewriteLock held;
  ASSERT_EQ(LockRewrite("maps/scores.file", &held), RewriteLockAnswer::Held);
  EXPECT_EQ(InsertHighScore("WAITED", 30000), HighScoreSave::Failed);
  EXPECT_EQ(ReadFile("maps/scores.file"), kTable);
  UnlockRewrite(&held);
  EXPECT_EQ(InsertHighScore("WAITED", 30000), HighScoreSave::Saved);
  EXPECT_EQ(ReadFile("maps/scores.file").rfind("WAITED 30000\r\n", 0), 0u);
}

// POSIX only from here: the lock held through the system's own call, Windows
// leaves links alone, and the games saving at once are forked.
#ifndef _WIN32

// LockWaitOnTheClock: a lock held for good (a game stopped dead in its save)
// is waited for five seconds by the clock, however long each try takes,
// before the save is given up. The tries used to be counted, not timed, and
// the wait ran to 5.7-6.9 s.
TEST_F(OddFiles, LockWaitOnTheClockGivesUpAfterFiveSeconds) {
  const fs::path table = folder_ / "table";
  std::ofstream(table) << "x";
  const int holder = open(table.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  RewriteLock lock;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(LockRewrite(table.c_str(), &lock), RewriteLockAnswer::Failed);
  const auto waited = std::chrono::steady_clock::now() - started;
  close(holder);
  EXPECT_GE(waited, std::chrono::milliseconds(5000));
  EXPECT_LT(waited, std::chrono::milliseconds(5500));
}

// The table's rewrite goes where the links lead, and the links stay.
TEST_F(OddFiles, LinkedTableRewrittenWhereItLeads) {
  struct Case {
    const char* what;
    const char* firstLink;   // maps/scores.file points here
    const char* secondLink;  // maps/step points here, when firstLink is "step"
    const char* target;      // the file that must hold the new table, from the run folder
    bool tableThere;
  };
  const Case cases[] = {
      {"a relative link into another folder", "../kept/table", nullptr, "kept/table", true},
      {"a chain of two links", "step", "../kept/table", "kept/table", true},
      {"an absolute link", "", nullptr, "kept/table", true},  // filled in below
      {"a link to a table not made yet", "../kept/new", nullptr, "kept/new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "kept");
    fs::remove_all(folder_ / "maps");
    fs::create_directory(folder_ / "kept");
    fs::create_directory(folder_ / "maps");
    std::string first = c.firstLink[0] != '\0' ? c.firstLink : (folder_ / c.target).string();
    fs::create_symlink(first, "maps/scores.file");
    if (c.secondLink != nullptr) fs::create_symlink(c.secondLink, "maps/step");
    if (c.tableThere) WriteFile(c.target, kTable);

    EXPECT_EQ(InsertHighScore("LINKED", 30000), HighScoreSave::Saved);
    EXPECT_TRUE(fs::is_symlink("maps/scores.file"));
    EXPECT_EQ(fs::read_symlink("maps/scores.file"), first);
    std::string table = ReadFile(c.target);
    EXPECT_EQ(table.rfind("LINKED 30000\r\n", 0), 0u) << table;
    EXPECT_EQ(table.find("NEWBIE") != std::string::npos, false) << "the last place stayed";
    if (!c.tableThere) {
      EXPECT_EQ(table.find("ACE"), std::string::npos);
    }
    // Nothing was left beside the target or the links.
    for (const char* place : {"kept", "maps"})
      for (const auto& entry : fs::directory_iterator(folder_ / place)) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "table" || name == "new" || name == "scores.file" || name == "step") << name;
      }
  }
}

TEST_F(OddFiles, ALinkLoopIsNotRewritten) {
  fs::create_symlink("other", "maps/scores.file");
  fs::create_symlink("scores.file", "maps/other");
  EXPECT_EQ(InsertHighScore("LOOP", 30000), HighScoreSave::Failed);
  EXPECT_EQ(fs::read_symlink("maps/scores.file"), "other");
  EXPECT_EQ(fs::read_symlink("maps/other"), "scores.file");
}

// Two games in one folder press Return at the same moment, a hundred times
// over: each time both names are in the table, above the old first place.
TEST_F(OddFiles, TwoGamesSavingBothKeepTheirEntries) {
  constexpr int kRounds = 100;
  const char* const names[] = {"LEFT", "RIGHT"};
  for (int round = 0; round < kRounds; ++round) {
    WriteFile("maps/scores.file", kTable);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        alarm(20);
        close(start[1]);
        char go;
        if (read(start[0], &go, 1) != 1) _exit(2);
        _exit(InsertHighScore(names[i], 90000 + i) == HighScoreSave::Saved ? 0 : 3);
      }
    }
    close(start[0]);
    ASSERT_EQ(write(start[1], "gg", 2), 2);  // both go at once
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string table = ReadFile("maps/scores.file");
    for (const char* name : names)
      ASSERT_NE(table.find(std::string(name) + " 9000"), std::string::npos) << "round " << round << ":\n" << table;
    ASSERT_NE(table.find("\r\nACE 25000\r\n"), std::string::npos) << table;
    ASSERT_EQ(table.find("NEWBIE"), std::string::npos) << table;
  }
}

// PlaceFoundUnderTheLock: many games saving one table at once, each its own
// run of scores; however their saves interleave, the table ends sorted and
// holds exactly the best ten of all.
TEST_F(OddFiles, ManyGamesSavingKeepTheBestTen) {
  constexpr int kGames = 6;
  constexpr int kSavesEach = 5;
  WriteFile("maps/scores.file", kTable);
  std::vector<int> all = {25000, 21500, 18250, 15000, 12400, 9800, 7300, 5150, 3000, 1000};
  auto scoreOf = [](int gameNumber, int save) { return 2000 + (save * kGames + gameNumber) * 937 % 26000; };
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kGames; ++i) {
    for (int j = 0; j < kSavesEach; ++j) all.push_back(scoreOf(i, j));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 1) _exit(2);
      for (int j = 0; j < kSavesEach; ++j) {
        std::string name = "G" + std::to_string(i) + "S" + std::to_string(j);
        if (InsertHighScore(name.c_str(), scoreOf(i, j)) == HighScoreSave::Failed) _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  ASSERT_EQ(write(start[1], std::string(kGames, 'g').data(), kGames), kGames);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::sort(all.begin(), all.end(), std::greater<int>());
  all.resize(kHighScorePlaces);
  HighScoreEntry table[kHighScorePlaces];
  ReadHighScoreTable(table);
  std::vector<int> kept;
  for (const HighScoreEntry& entry : table) kept.push_back(entry.score);
  EXPECT_EQ(kept, all) << ReadFile("maps/scores.file");
}

#endif  // _WIN32

}  // namespace
