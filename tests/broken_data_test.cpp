// The game's data files damaged one at a time (missing, empty, cut to half its
// length, or something that is not a file in its place): start-up and every
// screen still run without a crash or a wait, the only messages are the ones
// the game gives for that file, and a missing level map ends the game with its
// message. A FIFO, a folder or a device counts as a missing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/surface.h"
#include "tests/scratch_folder.h"

namespace {

enum class Damage { Missing, Empty, CutShort, Fifo, Folder, Device };

bool ReadsAsMissing(Damage damage) { return damage != Damage::Empty && damage != Damage::CutShort; }

const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::CutShort: return "cut short";
    case Damage::Fifo: return "a FIFO";
    case Damage::Folder: return "a folder";
    case Damage::Device: return "a device";
  }
  return "";
}

constexpr const char* kMissingMap = "Error: Unable to load map -- quitting";
constexpr const char* kNoSoundFile = "Error: LoadDirectSound mmioOpen";
constexpr const char* kUnreadableSound = "Error: LoadDirectSound mmioRead";
constexpr const char* kUnplayableSound = "Error: LoadDirectSound CreateSoundBuffer";

// The screens that read or draw the damaged file run a few seconds of game
// time; the others only a glance, to see that nothing else was disturbed.
constexpr int kFramesOnItsScreens = 200;
constexpr int kFramesOnOtherScreens = 10;
constexpr uint64_t kPassesPerFrameLimit = 1000;
constexpr int64_t kStartTime = 1718000000;

std::vector<std::string> DataFiles() {
  std::vector<std::string> files;
  for (const char* name : {"blank", "zorpa", "letters", "numbers", "bricks", "ball", "ball2", "paddle", "curs",
                           "powerup", "bg1", "bg2", "bg3"})
    files.push_back(std::string("gfx/") + name + ".bmp");
  for (const char* name : {"1", "2", "3", "4", "5", "6", "7", "8", "pwr", "hit", "lvl"})
    files.push_back(std::string("sounds/") + name + ".wav");
  for (int level = 1; level <= 30; ++level) files.push_back("maps/" + std::to_string(level) + ".map");
  files.push_back("maps/help.file");
  files.push_back("maps/scores.file");
  return files;
}

bool IsSound(const std::string& file) { return file.rfind("sounds/", 0) == 0; }

bool IsPlayPicture(const std::string& file) {
  for (const char* name : {"gfx/bricks.bmp", "gfx/paddle.bmp", "gfx/powerup.bmp", "gfx/ball.bmp", "gfx/ball2.bmp"})
    if (file == name) return true;
  return false;
}

bool IsOnScreen(const std::string& file, Screen screen) {
  if (IsSound(file) || file.rfind(".map") == file.size() - 4) return screen == Screen::Play;
  if (file == "maps/help.file") return screen == Screen::Help;
  if (file == "maps/scores.file") return screen == Screen::HighScores || screen == Screen::GameOver;
  if (file == "gfx/zorpa.bmp") return screen == Screen::Menu;
  if (file == "gfx/ball.bmp" || file == "gfx/ball2.bmp") return screen == Screen::Play || screen == Screen::Help;
  if (IsPlayPicture(file)) return screen == Screen::Play;
  return true;  // the tile, letters, digits, pointer and backdrop are everywhere
}

int FramesFor(const std::string& file, Screen screen) {
  return IsOnScreen(file, screen) ? kFramesOnItsScreens : kFramesOnOtherScreens;
}

// The level of a map file, or 0 for any other file.
int MapLevel(const std::string& file) {
  if (file.rfind("maps/", 0) != 0 || file.size() < 4 || file.substr(file.size() - 4) != ".map") return 0;
  return std::stoi(file.substr(5));
}

// Runs main-loop passes until n more frames have been shown.
void RunFrames(int n) {
  uint64_t target = HeadlessFramesPresented() + static_cast<uint64_t>(n);
  int exitValue = 0;
  for (uint64_t passes = 0; HeadlessFramesPresented() < target; ++passes) {
    ASSERT_LT(passes, kPassesPerFrameLimit * static_cast<uint64_t>(n)) << "frames stopped coming";
    ASSERT_TRUE(RunMainLoopPass(&exitValue)) << "the main loop ended";
  }
}

void ReleaseEverything();

class BrokenData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder("broken");
    folder_->CopyOf(ZORPA_RUN_DIR).Enter();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    ReleaseEverything();
  }

  static void Break(const std::string& file, Damage damage) {
    std::filesystem::path original = std::filesystem::path(ZORPA_RUN_DIR) / file;
    std::filesystem::remove_all(file);
    switch (damage) {
      case Damage::Missing: return;
      // Nobody ever writes into it: a reader that opened it and waited would hang.
      case Damage::Fifo: ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); return;
      case Damage::Folder: std::filesystem::create_directory(file); return;
      case Damage::Device: std::filesystem::create_symlink("/dev/zero", file); return;
      default: break;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (damage == Damage::CutShort) {
      std::ifstream in(original, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out << bytes.substr(0, bytes.size() / 2);
    }
  }
  // The table too, since a game over rewrites it.
  static void Mend(const std::string& file) {
    for (const std::string& name : {file, std::string("maps/scores.file")}) {
      std::filesystem::remove_all(name);
      std::filesystem::copy_file(std::filesystem::path(ZORPA_RUN_DIR) / name, name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  static ScratchFolder* folder_;
};

ScratchFolder* BrokenData::folder_ = nullptr;

// Every case starts the game afresh; what the last one made goes first, so
// the cases do not pile up pictures.
void ReleaseEverything() {
  Surface* GameState::*const surfaces[] = {
      &GameState::blankImage,     &GameState::logoImage,    &GameState::lettersImage,   &GameState::numbersImage,
      &GameState::bricksImage,    &GameState::ballImage,    &GameState::ball2Image,     &GameState::paddleImage,
      &GameState::cursorImage,    &GameState::powerUpImage, &GameState::backdropImage1, &GameState::backdropImage2,
      &GameState::backdropImage3, &GameState::backBuffer,   &GameState::frontSurface};
  for (Surface* GameState::*field : surfaces) {
    if (game.*field != nullptr) Release(game.*field);
  }
  if (game.directDraw != nullptr) Release(game.directDraw);
  HeadlessFreeSoundBuffers();
  game = GameState{};
}

// The boxes start-up may show for the file: exactly these, in this order, or
// for a cut file any one of the allowed ones.
bool StartUpBoxesAllowed(const std::string& file, Damage damage, const std::vector<std::string>& boxes) {
  if (!IsSound(file)) return boxes.empty();
  if (ReadsAsMissing(damage)) return boxes == std::vector<std::string>{kNoSoundFile};
  switch (damage) {
    case Damage::Empty: return boxes == std::vector<std::string>{kUnreadableSound};
    case Damage::CutShort:
      return boxes.empty() || (boxes.size() == 1 && (boxes[0] == kUnreadableSound || boxes[0] == kUnplayableSound));
    default: break;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& boxes) {
  std::string text;
  for (const std::string& box : boxes) text += "[" + box + "] ";
  return text;
}

class BrokenFile : public BrokenData, public ::testing::WithParamInterface<std::string> {};

TEST_P(BrokenFile, MissingEmptyCutShortOrNotAFile) {
  const std::string& file = GetParam();
  for (Damage damage :
       {Damage::Missing, Damage::Empty, Damage::CutShort, Damage::Fifo, Damage::Folder, Damage::Device}) {
    SCOPED_TRACE(file + " " + DamageName(damage));
    Break(file, damage);
    ReleaseEverything();
    HeadlessReset();
    HeadlessSetCalendarTime(kStartTime);
    int level = MapLevel(file);
    bool startUpQuits = level == 1 && ReadsAsMissing(damage);
    bool playQuits = level > 1 && ReadsAsMissing(damage);

    bool quit = false;
    try {
      EXPECT_TRUE(StartUp());
    } catch (const HeadlessExit&) {
      quit = true;
    }
    if (startUpQuits) {
      EXPECT_TRUE(quit) << "start-up went on without its first map";
      EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{kMissingMap});
      Mend(file);
      continue;
    }
    ASSERT_FALSE(quit) << "start-up ended";
    std::vector<std::string> startUpBoxes = HeadlessMessageBoxes();
    EXPECT_TRUE(StartUpBoxesAllowed(file, damage, startUpBoxes)) << Joined(startUpBoxes);

    // Each screen in turn, untouched by the player; the game-over screen
    // also gets a name typed, so the table is searched and rewritten.
    HeadlessSetPointer(100, 60);
    try {
      for (Screen screen : {Screen::Menu, Screen::Help, Screen::HighScores, Screen::GameOver}) {
        game.screen = screen;
        RunFrames(1);
        if (screen == Screen::GameOver) {
          HeadlessPostMessage(WM_KEYDOWN, 'A', 0);
          HeadlessPostMessage(WM_KEYDOWN, VK_RETURN, 0);
        }
        RunFrames(FramesFor(file, screen) - 1);
      }
      // Play from the level before the damaged map, its field already
      // cleared, so the damaged map is the next one read.
      game.screen = Screen::Play;
      if (level > 1) {
        game.level = level - 1;
        for (auto& column : game.bricks)
          for (int32_t& cell : column) cell = 0;
      }
      RunFrames(FramesFor(file, Screen::Play));
    } catch (const HeadlessExit&) {
      quit = true;
    }
    EXPECT_EQ(quit, playQuits) << (quit ? "the game ended" : "the game went on without its map");
    std::vector<std::string> expected = startUpBoxes;
    if (playQuits) expected.push_back(kMissingMap);
    EXPECT_EQ(HeadlessMessageBoxes(), expected) << Joined(HeadlessMessageBoxes());
    Mend(file);
    if (HasFatalFailure()) return;
  }
}

// Test names from the file names: "gfx/bg1.bmp" becomes gfx_bg1_bmp.
std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EachDataFile, BrokenFile, ::testing::ValuesIn(DataFiles()), FileTestName);

}  // namespace
