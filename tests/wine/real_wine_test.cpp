// The real Windows game under Wine, in a 640 x 480 virtual desktop on Xvfb,
// driven with xdotool and read back with import, as a player on Windows would
// meet it; and the zip and installer players download.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "screens/high_score_table.h"
#include "tests/host_cases.h"
#include "tests/real_screen.h"
#include "tests/scratch_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kWindowsGame = ZORPA_WINDOWS_BUILD "/zorpa.exe";
const std::string kWindowsGame64 = ZORPA_WINDOWS64_BUILD "/zorpa.exe";
const std::string kSwitchAway = ZORPA_WINDOWS_BUILD "/tests/switch_away.exe";
const std::string kPostQuit = ZORPA_WINDOWS_BUILD "/tests/post_quit.exe";
const std::string kVoicesProbe = ZORPA_WINDOWS_BUILD "/tests/voices_probe.exe";
const std::string kWaitProbe = ZORPA_WINDOWS_BUILD "/tests/wait_probe.exe";
const std::string kZip = ZORPA_WINDOWS_BUILD "/zorpa-1.0-win32.zip";
const std::string kSetup = ZORPA_WINDOWS_BUILD "/zorpa-1.0-setup.exe";

bool HasWine() { return std::system("command -v wine >/dev/null 2>&1") == 0; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls for a condition with a deadline.
bool WaitFor(const std::function<bool()>& holds, std::chrono::milliseconds deadline) {
  for (auto end = std::chrono::steady_clock::now() + deadline; std::chrono::steady_clock::now() < end;) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

// The game on an X screen of the given size; Wine's virtual desktop covers it.
class RealWineOn : public ::testing::Test {
 protected:
  RealWineOn(int width, int height) : real(width, height) {}
  void SetUp() override {
    if (!HasWine()) GTEST_SKIP() << "Wine is not installed: the Windows build is not tested here";
    ASSERT_TRUE(fs::exists(kWindowsGame)) << kWindowsGame << " is missing: make windows builds it";
    scratch_ = MakeScratchFolder("zorpa-wine");
    ASSERT_FALSE(scratch_.empty());
    prefix_ = scratch_ / "prefix";
    home_ = scratch_ / "home";
    const std::string copy = "sh '" ZORPA_WINE_SCRIPTS "/copy_prefix.sh' '" ZORPA_WINE_PREFIX "' '" + prefix_.string() +
                             "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    fs::create_directories(home_);
    // Without a sound card, Wine's ALSA driver plays into a file.
    std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                                       << SoundFile().string() << "\"\n  format \"wav\"\n}\n";
    fs::copy_file(kWindowsGame, fs::path(real.folder()) / "zorpa.exe");
  }

  void TearDown() override {
    if (scratch_.empty()) return;
    real.RunOnDisplay({"env", "WINEPREFIX=" + prefix_.string(), "wineserver", "-k"}, nullptr);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  std::vector<std::string> Environment() const {
    return {"WINEPREFIX=" + prefix_.string(), "HOME=" + home_.string(), "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe="};
  }
  // A Windows program on the game's display, to its end: an installer under
  // Wine on a busy machine takes far longer than a probe.
  static constexpr auto kProgramDeadline = std::chrono::seconds(120);
  bool RunWine(const std::vector<std::string>& argv) {
    std::vector<std::string> command = {"env"};
    for (const std::string& e : Environment()) command.push_back(e);
    command.push_back("wine");
    command.insert(command.end(), argv.begin(), argv.end());
    return real.RunOnDisplay(command, nullptr, kProgramDeadline);
  }
  // A Windows program's exit status, as Wine gives it; -1 when none came.
  int WineStatus(const std::vector<std::string>& argv) {
    std::vector<std::string> command = {"sh", "-c", "\"$@\"; echo \"status $?\"", "sh", "env"};
    for (const std::string& e : Environment()) command.push_back(e);
    command.push_back("wine");
    command.insert(command.end(), argv.begin(), argv.end());
    std::string output;
    real.RunOnDisplay(command, &output, kProgramDeadline);
    const size_t at = output.rfind("status ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 7);
  }
  // The window named so has the keyboard.
  bool HasKeyboard(const std::string& name) {
    return real.Query({"xdotool", "getwindowfocus", "getwindowname"}) == name + "\n";
  }
  // Where the installer puts the game for this prefix's user: its folder on
  // this machine and as Windows names it; empty when nothing is installed.
  struct Installed {
    fs::path folder, shortcut, temporary;
    std::string windowsFolder;
  };
  Installed FindInstalled() {
    Installed found;
    for (const auto& entry : fs::directory_iterator(prefix_ / "drive_c" / "users")) {
      if (fs::exists(entry.path() / "AppData/Local/Programs/zorpa/zorpa.exe")) {
        found.folder = entry.path() / "AppData/Local/Programs/zorpa";
        found.windowsFolder = "C:\\users\\" + entry.path().filename().string() + "\\AppData\\Local\\Programs\\zorpa";
        // Wine's %TEMP%; Windows' own is AppData\\Local\\Temp.
        found.temporary = entry.path() / "Temp";
      }
      if (fs::exists(entry.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zorpa.lnk"))
        found.shortcut = entry.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zorpa.lnk";
    }
    return found;
  }
  fs::path SoundFile() const { return scratch_ / "sound.wav"; }
  fs::path Table() const { return fs::path(real.folder()) / "maps" / "scores.file"; }

  void StartAndWaitForMenu() {
    ASSERT_TRUE(real.StartCommand({"wine", "zorpa.exe"}, Environment(), real.folder()));
    ASSERT_TRUE(real.WaitForWindow(30s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu";
  }
  bool ShowsMenu(const Screenshot& shot) { return Shows(shot, logo, 0, 0, true, 0, 200); }
  bool ShowsPaddleAt(const Screenshot& shot, int x) { return Shows(shot, paddle, x, 450, false); }
  // A key held a moment, as fingers do: Wine's key state may miss a press and
  // release that come in one burst.
  bool Press(const std::string& key) {
    if (!real.Xdotool({"keydown", key})) return false;
    std::this_thread::sleep_for(80ms);
    return real.Xdotool({"keyup", key});
  }
  // The game's "Error" box is up; on failure `windows` holds what was.
  bool WaitForErrorBox(std::string* windows) {
    return WaitFor(
        [&] {
          *windows = real.Query({"xwininfo", "-root", "-tree"});
          return windows->find("\"Error\"") != std::string::npos;
        },
        30s);
  }
  // Return for the game's "Error" box until it is gone: the box is in the
  // window tree before Wine gives it the keyboard, and under load a key sent
  // in between goes to the window behind it.
  bool DismissErrorBox() {
    std::string windows;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      if (!Press("Return")) return false;
      if (WaitFor(
              [&] {
                windows = real.Query({"xwininfo", "-root", "-tree"});
                return windows.find("\"Error\"") == std::string::npos;
              },
              2s))
        return true;
    }
    return false;
  }
  ::testing::AssertionResult ExitsWith(int expected) {
    int status = -1;
    if (!real.WaitForExit(20s, &status)) return ::testing::AssertionFailure() << "the game had not ended 20 s on";
    if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "the game ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != expected)
      return ::testing::AssertionFailure()
             << "the game ended with status " << WEXITSTATUS(status) << ", not " << expected;
    return ::testing::AssertionSuccess();
  }

  // The game window's size and place, as the X server has it.
  std::string GameWindow() {
    const std::string tree = real.Query({"xwininfo", "-root", "-tree"});
    const size_t at = tree.find("\"zorpa 1.0\": (\"zorpa.exe\"");
    if (at == std::string::npos) return {};
    const size_t geometry = tree.find(")  ", at);
    return tree.substr(geometry + 3, tree.find(' ', geometry + 3) - geometry - 3);
  }
  void StartInPlay(int pointerX) {
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(pointerX), "300"}));
    ASSERT_TRUE(Press("n"));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, pointerX); }, 10s));
  }
  // Another program takes the screen while `whileAway` runs, then gives it back.
  void SwitchAwayAndBack(const std::function<void()>& whileAway) {
    const fs::path away = scratch_ / "away", back = scratch_ / "back";
    fs::remove(away);
    fs::remove(back);
    std::thread other([&] { RunWine({kSwitchAway, away.string(), back.string()}); });
    const bool wentAway = WaitFor([&] { return fs::exists(away); }, 30s);
    if (wentAway) whileAway();
    std::ofstream(back.string()) << "back\n";
    other.join();
    ASSERT_TRUE(wentAway) << "the game's window was not put aside";
  }
  // The paddle goes to the pointer and stays there.
  void ExpectPaddleFollows(int x) {
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(x), "300"}));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, x); }, 10s))
        << "paddle not under the pointer at x " << x;
    std::this_thread::sleep_for(1s);
    Screenshot shot;
    ASSERT_TRUE(real.Shoot(&shot));
    EXPECT_TRUE(ShowsPaddleAt(shot, x)) << "the paddle moved off the pointer at x " << x;
  }
  // DisplayLostWhileAway: another program takes the screen; the game steps
  // aside to the task bar and shows nothing, and comes back whole.
  void ExpectUnseenWhileAwayAndBack(int paddleX) {
    Screenshot shot;
    bool shotTaken = false;
    SwitchAwayAndBack([&] { shotTaken = real.Shoot(&shot); });
    ASSERT_TRUE(shotTaken);
    EXPECT_FALSE(ShowsPaddleAt(shot, paddleX)) << "the game still showed while away";
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, paddleX); }, 15s))
        << "the game did not come back";
  }

  std::string Gfx(const char* name) { return real.folder() + "/gfx/" + name; }
  RealGame real;
  Picture logo{Gfx("zorpa.bmp"), 640, 480};
  Picture letters{Gfx("letters.bmp"), 752, 80};
  Picture ball{Gfx("ball.bmp"), 8, 8};
  Picture paddle{Gfx("paddle.bmp"), 64, 16};
  fs::path scratch_, prefix_, home_;
};

class RealWine : public RealWineOn {
 protected:
  RealWine() : RealWineOn(640, 480) {}
};

// A desktop larger than the game's mode: Wine's virtual desktop takes the
// game's 640 x 480 while it is exclusive, and the desktop's own size back
// while the game is an ordinary window.
class RealWineLargeDesktop : public RealWineOn {
 protected:
  RealWineLargeDesktop() : RealWineOn(kWidth, kHeight) {}
  static constexpr int kWidth = 1600, kHeight = 1200;
  // The game on a Wine desktop of the X screen's size, its menu shown in the
  // exclusive mode.
  void StartOnTheDesktop() {
    const std::string desktop = "/desktop=zorpa," + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    ASSERT_TRUE(real.StartCommand({"wine", "explorer", desktop, "zorpa.exe"}, Environment(), real.folder()));
    ASSERT_TRUE(WaitFor([&] { return GameWindow().rfind("640x480+0+0", 0) == 0; }, 30s)) << GameWindow();
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu";
  }
  bool AltEnter() { return real.Xdotool({"keydown", "alt"}) && Press("Return") && real.Xdotool({"keyup", "alt"}); }
};

TEST_F(RealWine, MenuHelpPicturesPixelForPixelAndEscapeEndsWithStatusZero) {
  StartAndWaitForMenu();
  EXPECT_EQ(real.WindowName(), "zorpa 1.0");
  ASSERT_TRUE(Press("h"));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s))
      << "no help screen with its balls";
  ASSERT_TRUE(Press("space"));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(ExitsWith(0));
}

// A click on the menu's first item starts play; the paddle follows the mouse,
// and the bounces' sounds reach Wine's audio output.
TEST_F(RealWine, ClickStartsPlayPaddleFollowsTheMouseAndSoundsPlay) {
  StartAndWaitForMenu();
  ASSERT_TRUE(real.Xdotool({"mousemove", "320", "225"}));
  ASSERT_TRUE(real.Xdotool({"click", "1"}));
  for (int x : {100, 420, 300}) {
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(x), "300"}));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, x); }, 10s))
        << "paddle not under the mouse at x " << x;
  }
  // The output runs silent until the first effect; a WAVE header comes first.
  constexpr size_t kHeaderBytes = 44;
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string audio = ReadBytes(SoundFile());
        for (size_t i = kHeaderBytes; i < audio.size(); ++i)
          if (audio[i] != 0) return true;
        return false;
      },
      30s))
      << "no sound reached the output";
  ASSERT_TRUE(Press("F1"));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
}

// The table a Windows game writes is the one the game writes on Linux, byte
// for byte: the same entry, in the same place, with the same line breaks.
TEST_F(RealWine, WholeGameToGameOverRewritesTheTableAsOnLinux) {
  std::string old;
  for (int i = 0; i < 10; ++i) old += "low -" + std::to_string(900000 + i) + "\r\n";
  old += "\xA9\r\n";
  std::ofstream(Table(), std::ios::binary) << old;
  StartAndWaitForMenu();
  ASSERT_TRUE(real.Xdotool({"mousemove", "600", "100"}));
  ASSERT_TRUE(Press("n"));
  // Nobody plays: every ball falls; a pointer that wanders breaks a ball's
  // endless loop between the resting paddle and the wall.
  bool asked = false;
  for (int wait = 0; wait < 22 && !asked; ++wait) {
    if (wait >= 9) {
      ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(40 + 97 * wait % 560), "100"}));
    }
    asked = real.WaitForScreen([&](const Screenshot& s) { return ShowsText(s, letters, "ENTER NAME:", 276, 140); },
                               10s);
  }
  ASSERT_TRUE(asked) << "no name entry";
  for (const char* key : {"a", "c", "e", "Return"}) ASSERT_TRUE(Press(key));
  std::string written;
  ASSERT_TRUE(WaitFor(
      [&] {
        written = ReadBytes(Table());
        return written.rfind("ace ", 0) == 0;
      },
      10s))
      << written;

  // The same entry made by this build's own code, from the same table.
  const int32_t score = std::atoi(written.c_str() + 4);
  const fs::path linux = scratch_ / "linux";
  fs::create_directories(linux / "maps");
  std::ofstream(linux / "maps" / "scores.file", std::ios::binary) << old;
  const fs::path here = fs::current_path();
  fs::current_path(linux);
  game = GameState{};
  InsertHighScore("ace", score);
  fs::current_path(here);
  EXPECT_EQ(written, ReadBytes(linux / "maps" / "scores.file"));

  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "405"}));
  ASSERT_TRUE(real.Xdotool({"click", "1"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
}

// AwayGivesWay: another program takes the screen, and the game steps aside.
TEST_F(RealWine, AwayGivesWayToAnotherProgramAndBackRestoresTheDisplay) {
  StartInPlay(300);
  ExpectUnseenWhileAwayAndBack(300);
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(ExitsWith(0));
}

// GameIconOnTheWindow: the window carries the executable's icon to the
// desktop (without a virtual desktop, where it is a window of the X server's).
TEST_F(RealWine, GameIconOnTheWindowReachesTheDesktop) {
  ASSERT_TRUE(RunWine({"reg", "delete", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/f"}));
  StartAndWaitForMenu();
  std::string icon;
  EXPECT_TRUE(WaitFor(
      [&] {
        icon = real.Query({"xprop", "-name", "zorpa 1.0", "_NET_WM_ICON"});
        return icon.find("Icon (") != std::string::npos;
      },
      10s))
      << icon.substr(0, 200);
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(ExitsWith(0));
}

// The quit message ends the game with its parameter as the exit status.
TEST_F(RealWine, QuitMessageEndsTheGameWithItsParameterAsTheStatus) {
  StartAndWaitForMenu();
  ASSERT_TRUE(RunWine({kPostQuit, "7"}));
  EXPECT_TRUE(ExitsWith(7));
}

TEST_F(RealWine, MissingLevelMapShowsItsBoxAndReturnEndsTheGame) {
  fs::remove(fs::path(real.folder()) / "maps" / "1.map");
  ASSERT_TRUE(real.StartCommand({"wine", "zorpa.exe"}, Environment(), real.folder()));
  std::string windows;
  ASSERT_TRUE(WaitForErrorBox(&windows)) << windows;
  ASSERT_TRUE(DismissErrorBox()) << "the box stayed up";
  EXPECT_TRUE(ExitsWith(0));
}

// StartsBesideTheExecutable: started from another folder (a shortcut with an
// empty "Start in"), the game finds its files beside itself, in a folder named
// in letters of three scripts.
TEST_F(RealWine, StartsBesideTheExecutableWhenStartedFromAnotherFolder) {
  const fs::path game = scratch_ / "Spiele \xC3\xA9t\xC3\xA9 \xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\xB2";
  fs::copy(real.folder(), game, fs::copy_options::recursive);
  const fs::path elsewhere = scratch_ / "elsewhere";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(real.StartCommand({"wine", (game / "zorpa.exe").string()}, Environment(), elsewhere.string()));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu";
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(ExitsWith(0));
}

// With the files in neither folder, one box says where the game looked, and
// the game ends with a failure status once it is dismissed.
TEST_F(RealWine, StartsBesideTheExecutableOrOneBoxSaysWhereItLooked) {
  const fs::path lonely = scratch_ / "lonely", elsewhere = scratch_ / "elsewhere";
  fs::create_directories(lonely);
  fs::create_directories(elsewhere);
  fs::copy_file(kWindowsGame, lonely / "zorpa.exe");
  ASSERT_TRUE(real.StartCommand({"wine", (lonely / "zorpa.exe").string()}, Environment(), elsewhere.string()));
  std::string windows;
  ASSERT_TRUE(WaitForErrorBox(&windows)) << windows;
  ASSERT_TRUE(DismissErrorBox()) << "the box stayed up";
  EXPECT_TRUE(ExitsWith(1));
}

// AltEnterWindow: an ordinary window, twice the frame's size where that
// fits, shows the frame scaled; Alt+Enter again gives the exclusive mode back.
TEST_F(RealWineLargeDesktop, AltEnterWindowShowsTheFrameScaledAndBack) {
  StartOnTheDesktop();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AltEnter());
  // A frame of borders and a title bar around a client area of 1280 x 960.
  std::string window;
  EXPECT_TRUE(WaitFor(
      [&] {
        window = GameWindow();
        const int width = std::atoi(window.c_str());
        const int height = std::atoi(window.c_str() + window.find('x') + 1);
        return width > 2 * 640 && width < 2 * 640 + 40 && height > 2 * 480 && height < 2 * 480 + 60;
      },
      20s))
      << window;
  ASSERT_TRUE(AltEnter());
  EXPECT_TRUE(WaitFor([&] { return GameWindow().rfind("640x480+0+0", 0) == 0; }, 20s)) << GameWindow();
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 20s));
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(real.WaitForExit(20s));
}

// Back from the ordinary window to the exclusive mode, the game's pointer is
// drawn where the system pointer is, without waiting for the mouse to move.
TEST_F(RealWineLargeDesktop, AltEnterBackDrawsThePointerWhereTheMouseIs) {
  StartOnTheDesktop();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AltEnter());
  ASSERT_TRUE(WaitFor([&] { return std::atoi(GameWindow().c_str()) > 2 * 640; }, 20s)) << GameWindow();
  // The mouse moves in the window, to a point inside the 640 x 480 the
  // exclusive mode will cover, and then rests.
  const std::string window = GameWindow();
  const size_t plus = window.find('+');
  const int left = std::atoi(window.c_str() + plus + 1);
  const int top = std::atoi(window.c_str() + window.find('+', plus + 1) + 1);
  const int x = left + 300, y = top + 200;
  ASSERT_LT(x, 600);
  ASSERT_LT(y, 420);
  ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  ASSERT_TRUE(AltEnter());
  ASSERT_TRUE(WaitFor([&] { return GameWindow().rfind("640x480+0+0", 0) == 0; }, 20s)) << GameWindow();
  Picture pointer{Gfx("curs.bmp"), 18, 32};
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, pointer, x, y, true); }, 10s))
      << "the pointer is not drawn where the mouse is";
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(real.WaitForExit(20s));
}

// Two effects, the second started while the first plays (voices_probe.cpp:
// steady levels 4000 and 8000 of 32768, each started once the output shows
// what came before), are both heard, and for a while summed, in what Wine's
// ALSA driver wrote: each has a buffer of its own, mixed by DirectSound, and
// neither cuts the other off.
TEST_F(RealWine, TwoEffectsAtOnceAreHeardMixed) {
  fs::copy_file(kVoicesProbe, scratch_ / "voices_probe.exe");
  ASSERT_TRUE(RunWine({(scratch_ / "voices_probe.exe").string(), SoundFile().string()}));
  const std::string audio = ReadBytes(SoundFile());
  constexpr size_t kHeaderBytes = 44;
  ASSERT_GT(audio.size(), kHeaderBytes);
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  std::memcpy(&channels, audio.data() + 22, sizeof channels);
  std::memcpy(&rate, audio.data() + 24, sizeof rate);
  std::memcpy(&bits, audio.data() + 34, sizeof bits);
  ASSERT_TRUE(bits == 16 || bits == 32) << bits;
  ASSERT_GT(channels, 0);
  // Wine hands ALSA 32-bit samples as floats, whatever the file's header says.
  auto level = [&](size_t at) {
    if (bits == 16) {
      int16_t sample = 0;
      std::memcpy(&sample, audio.data() + at, sizeof sample);
      return sample / 32768.0;
    }
    float sample = 0;
    std::memcpy(&sample, audio.data() + at, sizeof sample);
    return static_cast<double>(sample);
  };
  const size_t frameBytes = size_t{channels} * bits / 8;
  size_t first = 0, second = 0, both = 0;
  for (size_t at = kHeaderBytes; at + frameBytes <= audio.size(); at += frameBytes) {
    const double heard = level(at) * 32768.0;
    if (std::abs(heard - 4000) < 40) ++first;
    if (std::abs(heard - 8000) < 80) ++second;
    if (std::abs(heard - 12000) < 120) ++both;
  }
  const size_t tenMs = rate / 100;
  EXPECT_GT(first, tenMs) << "the first effect is not heard alone";
  EXPECT_GT(second, tenMs) << "the second effect is not heard alone";
  EXPECT_GT(both, tenMs) << "the two effects are never heard together";
}

// The wait for a frame's reading on the real calls (wait_probe.cpp): with
// nothing for the thread it answers once, at the reading and never before;
// a message posted meanwhile ends it early.
TEST_F(RealWine, WaitForAReadingEndsAtItOrOnAMessage) {
  fs::copy_file(kWaitProbe, scratch_ / "wait_probe.exe");
  EXPECT_EQ(WineStatus({(scratch_ / "wait_probe.exe").string()}), 0);
}

// Without a sound device (no sound card, no ALSA output) DirectSound cannot
// be created: the game says so in its box and plays on silently.
TEST_F(RealWine, NoSoundDeviceShowsItsBoxAndTheGamePlaysOnSilent) {
  fs::remove(home_ / ".asoundrc");
  ASSERT_TRUE(real.StartCommand({"wine", "zorpa.exe"}, Environment(), real.folder()));
  std::string windows;
  ASSERT_TRUE(WaitForErrorBox(&windows)) << windows;
  ASSERT_TRUE(DismissErrorBox()) << "the box stayed up";
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu after the box";
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(ExitsWith(0));
}

// What players download: the zip holds the game's folder with a Windows
// README and the licence; the installer installs for this user alone, the game starts from
// its Start-menu shortcut, a reinstall keeps the player's table, and the
// uninstaller takes the game and leaves the table.
TEST_F(RealWine, ZipAndInstallerGiveTheGameAndKeepTheTable) {
  const fs::path unpacked = scratch_ / "zip";
  fs::create_directories(unpacked);
  const std::string unzip = "cd '" + unpacked.string() + "' && cmake -E tar xf '" + kZip + "'";
  ASSERT_EQ(std::system(unzip.c_str()), 0);
  const fs::path folder = unpacked / "zorpa-1.0";
  for (const char* part :
       {"zorpa.exe", "LICENSE.txt", "gfx/zorpa.bmp", "sounds/hit.wav", "maps/30.map", "maps/scores.file"})
    EXPECT_TRUE(fs::exists(folder / part)) << part;
  EXPECT_NE(ReadBytes(folder / "LICENSE.txt").find("MIT License\r\n"), std::string::npos);
  const std::string readme = ReadBytes(folder / "README.txt");
  EXPECT_NE(readme.find("Alt+Enter"), std::string::npos);
  EXPECT_EQ(readme.find('\n'), readme.find("\r\n") + 1) << "the README is not in Windows line endings";

  ASSERT_TRUE(RunWine({kSetup, "/S"}));
  fs::path installed, shortcut;
  for (const auto& entry : fs::directory_iterator(prefix_ / "drive_c" / "users")) {
    if (fs::exists(entry.path() / "AppData/Local/Programs/zorpa/zorpa.exe"))
      installed = entry.path() / "AppData/Local/Programs/zorpa";
    if (fs::exists(entry.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zorpa.lnk"))
      shortcut = entry.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zorpa.lnk";
  }
  ASSERT_FALSE(installed.empty()) << "nothing installed under the user's local programs folder";
  ASSERT_FALSE(shortcut.empty()) << "no Start-menu shortcut";
  EXPECT_TRUE(fs::exists(installed / "uninstall.exe"));
  EXPECT_EQ(ReadBytes(installed / "LICENSE.txt"), ReadBytes(folder / "LICENSE.txt"));

  // The shortcut starts the game in its own folder, where it finds its data.
  ASSERT_TRUE(real.StartCommand({"wine", "start", "/wait", "/unix", shortcut.string()}, Environment(), "/"));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu";
  ASSERT_TRUE(Press("Escape"));
  EXPECT_TRUE(real.WaitForExit(20s));

  const std::string players = "ace 1\r\n\xA9\r\n";
  std::ofstream(installed / "maps" / "scores.file", std::ios::binary) << players;
  ASSERT_TRUE(RunWine({kSetup, "/S"}));
  EXPECT_EQ(ReadBytes(installed / "maps" / "scores.file"), players) << "a reinstall replaced the player's table";

  // The uninstaller runs from a copy of itself and returns at once.
  ASSERT_TRUE(RunWine({(installed / "uninstall.exe").string(), "/S"}));
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installed / "zorpa.exe") && !fs::exists(shortcut); }, 30s))
      << "the uninstaller left the game";
  EXPECT_FALSE(fs::exists(installed / "gfx"));
  EXPECT_FALSE(fs::exists(installed / "LICENSE.txt"));
  EXPECT_EQ(ReadBytes(installed / "maps" / "scores.file"), players) << "the uninstaller took the table";
}

// What `objdump -p` says of a Windows program: its header's fields and what
// it imports, each name as "dll name" (the DLL's name in lower case; a call
// imported by ordinal as "@n").
struct PeListing {
  std::string text;
  std::set<std::string> imports;
  std::string Field(const std::string& name) const {
    const size_t at = text.find("\n" + name + "\t");
    if (at == std::string::npos) return {};
    const size_t value = text.find_first_not_of("\t ", at + name.size() + 2);
    return text.substr(value, text.find_first_of("\t\n", value) - value);
  }
};

PeListing ListProgram(const std::string& exe) {
  const fs::path listing = MakeScratchFolder("zorpa-imports") / "listing.txt";
  const std::string command = "x86_64-w64-mingw32-objdump -p '" + exe + "' > '" + listing.string() + "'";
  PeListing pe;
  if (std::system(command.c_str()) == 0) pe.text = ReadBytes(listing);
  fs::remove_all(listing.parent_path());
  std::istringstream lines(pe.text);
  std::string line, dll;
  while (std::getline(lines, line)) {
    if (line.rfind("\tDLL Name: ", 0) == 0) {
      dll = line.substr(11);
      for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    // The import tables end where the next part of the listing begins.
    if (line.empty() || (line[0] != '\t' && line[0] != ' ')) dll.clear();
    // An import: "\t<vma>\t<hint or ordinal>  <name>", the name <none> when by ordinal.
    std::istringstream fields(line);
    std::string vma, hint, name;
    if (dll.empty() || line[0] != '\t' || !(fields >> vma >> hint >> name) || vma == "vma:") continue;
    pe.imports.insert(dll + " " + (name == "<none>" ? "@" + std::to_string(std::atol(hint.c_str())) : name));
  }
  return pe;
}

// tests/wine/xp_exports.txt as "dll name" entries.
std::set<std::string> XpExports() {
  std::istringstream lines(ReadBytes(ZORPA_WINE_SCRIPTS "/xp_exports.txt"));
  std::set<std::string> exports;
  std::string line, dll;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') dll = line.substr(1, line.find(']') - 1);
    else exports.insert(dll + " " + line);
  }
  return exports;
}

// The game players get and its installer load on Windows XP SP3 and every
// later Windows: each imports only what XP's DLLs export, and the game's
// header says XP (5.1; 5.2 for 64-bit XP).
TEST(WindowsGame, LoadsOnWindowsXpItsImportsAndHeaderSayingSo) {
  if (!fs::exists(kWindowsGame)) GTEST_SKIP() << kWindowsGame << " is missing: make windows builds it";
  const std::set<std::string> xp = XpExports();
  ASSERT_GT(xp.size(), 100u);
  struct Program {
    std::string path;
    const char* version;  // the OS and subsystem versions its header must give; null: the stub's own
  };
  for (const Program& program :
       {Program{kWindowsGame, "5.1"}, Program{kWindowsGame64, "5.2"}, Program{kSetup, nullptr}}) {
    SCOPED_TRACE(program.path);
    const PeListing pe = ListProgram(program.path);
    ASSERT_FALSE(pe.imports.empty());
    for (const std::string& name : pe.imports) EXPECT_TRUE(xp.count(name)) << name << " is not in Windows XP";
    if (program.version == nullptr) continue;
    const std::string major(1, program.version[0]), minor(1, program.version[2]);
    EXPECT_EQ(pe.Field("MajorOSystemVersion"), major);
    EXPECT_EQ(pe.Field("MinorOSystemVersion"), minor);
    EXPECT_EQ(pe.Field("MajorSubsystemVersion"), major);
    EXPECT_EQ(pe.Field("MinorSubsystemVersion"), minor);
  }
}

// Installing over the running game, or uninstalling it, asks the player to
// close it; silently (and when the player cancels) the status says nothing
// was changed, and nothing was. The uninstaller's temporary copy of itself
// goes once it has ended, whatever it did.
TEST_F(RealWine, InstallerAndUninstallerAskToCloseTheRunningGameAndOtherwiseChangeNothing) {
  ASSERT_EQ(WineStatus({kSetup, "/S"}), 0);
  const Installed installed = FindInstalled();
  ASSERT_FALSE(installed.folder.empty()) << "nothing installed";
  // The Add/Remove list's size (in KB: the game, its pictures and sounds
  // make a few hundred) and the shortcut's description.
  std::string key;
  ASSERT_TRUE(
      real.RunOnDisplay({"env", "WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all", "wine", "reg", "query",
                         "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zorpa", "/v", "EstimatedSize"},
                        &key));
  const size_t size = key.find("0x");
  ASSERT_NE(size, std::string::npos) << key;
  EXPECT_GT(std::strtol(key.c_str() + size, nullptr, 16), 100) << key;
  std::string description;
  for (char c : std::string("Break every brick")) description += std::string{c, '\0'};
  EXPECT_NE(ReadBytes(installed.shortcut).find(description), std::string::npos) << "the shortcut has no description";

  ASSERT_TRUE(
      real.StartCommand({"wine", (installed.folder / "zorpa.exe").string()}, Environment(), installed.folder.string()));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu";
  // A file the installer would write again shows whether it changed anything.
  const fs::path readme = installed.folder / "README.txt";
  std::ofstream(readme, std::ios::binary) << "as it was";
  EXPECT_EQ(WineStatus({kSetup, "/S"}), 2);
  EXPECT_EQ(ReadBytes(readme), "as it was") << "the installer changed the game's folder";
  EXPECT_EQ(WineStatus({(installed.folder / "uninstall.exe").string(), "/S", "_?=" + installed.windowsFolder}), 2);
  // Run as players' tools run it: from its temporary copy, which returns at once.
  EXPECT_EQ(WineStatus({(installed.folder / "uninstall.exe").string(), "/S"}), 0);
  auto copies = [&] {
    size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(installed.temporary, ignored))
      if (entry.path().filename().string().rfind("~nsu", 0) == 0) ++count;
    return count;
  };
  EXPECT_TRUE(WaitFor([&] { return copies() == 0; }, 60s)) << "the uninstaller's temporary copy was left";
  for (const char* part : {"zorpa.exe", "README.txt", "gfx/zorpa.bmp", "maps/1.map"})
    EXPECT_TRUE(fs::exists(installed.folder / part)) << "the uninstaller took " << part << " from a running game";

  // In the installer's window, the player is asked; Cancel leaves all as it was.
  std::thread setup([&] { EXPECT_EQ(WineStatus({kSetup}), 2); });
  // The question is up with the keyboard.
  const bool asked = WaitFor(
      [&] {
        return real.Query({"xdotool", "getwindowfocus", "getwindowname"}).rfind("zorpa 1.0 Setup", 0) == 0;
      },
      30s);
  if (asked) Press("Escape");
  setup.join();
  ASSERT_TRUE(asked) << "no question while the game runs";
  EXPECT_EQ(ReadBytes(readme), "as it was");

  // Once the game is closed, the uninstaller removes it, its copy included.
  // (The question took the keyboard, so the game stepped aside to the task
  // bar: it is closed as the task bar would close it.)
  ASSERT_EQ(WineStatus({"taskkill", "/im", "zorpa.exe"}), 0);
  ASSERT_TRUE(ExitsWith(0));
  EXPECT_EQ(WineStatus({(installed.folder / "uninstall.exe").string(), "/S"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installed.folder / "zorpa.exe") && copies() == 0; }, 60s))
      << "the game or the uninstaller's copy was left";
}

// The game players get stands alone: statically linked, it imports only
// Windows' own DLLs, DirectSoundCreate by its ordinal, and carries its icon,
// version record and manifest.
TEST(WindowsGame, ImportsOnlyWindowsOwnDllsAndCarriesItsIconVersionAndManifest) {
  if (!fs::exists(kWindowsGame)) GTEST_SKIP() << kWindowsGame << " is missing: make windows builds it";
  const PeListing pe = ListProgram(kWindowsGame);
  std::set<std::string> dlls;
  for (const std::string& name : pe.imports) dlls.insert(name.substr(0, name.find(' ')));
  const std::set<std::string> windowsOwn = {"ddraw.dll",  "dsound.dll", "gdi32.dll", "kernel32.dll",
                                            "msvcrt.dll", "user32.dll", "winmm.dll"};
  EXPECT_EQ(dlls, windowsOwn);
  EXPECT_TRUE(pe.imports.count("dsound.dll @1")) << "DirectSoundCreate not by ordinal 1";
  EXPECT_EQ(pe.Field("Subsystem"), "00000002") << "not a windowed program";

  // Resources hold their texts in UTF-16.
  auto wide = [](const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string game = ReadBytes(kWindowsGame);
  EXPECT_NE(game.find(wide("FileDescription")), std::string::npos);
  EXPECT_NE(game.find(wide("zorpa 1.0")), std::string::npos) << "no version record";
  // The icon directory's 256-pixel entry is a PNG.
  EXPECT_NE(game.find("\x89PNG\r\n"), std::string::npos) << "no icon";
  // The manifest: Windows Vista to 11 supported (10 and 11 share an ID), and
  // aware of each monitor's DPI, so that Windows never scales the frame.
  for (const char* part : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                           "<dpiAware", "PerMonitorV2", "asInvoker"})
    EXPECT_NE(game.find(part), std::string::npos) << "the manifest lacks " << part;
}

// The table of host cases on the Windows host under Wine. Each row runs on a
// 640 x 480 X screen with Wine's virtual desktop, except the pointer's and
// Alt+Enter's, which need a screen larger than the game's mode.
class RealWineHostCases : public RealWineOn, public ::testing::WithParamInterface<HostCase> {
 protected:
  RealWineHostCases() : RealWineOn(ScreenWidth(), ScreenHeight()) {}
  static bool OnLargeScreen() { return GetParam().name == "PointerOnThePicture"; }
  static bool OnLargerScreen() { return GetParam().name == "AltEnterThereAndBack"; }
  static int ScreenWidth() { return OnLargerScreen() ? 1600 : OnLargeScreen() ? 1024 : 640; }
  static int ScreenHeight() { return OnLargerScreen() ? 1200 : OnLargeScreen() ? 768 : 480; }
  bool UseDesktopOfTheScreensSize() {
    const std::string size = std::to_string(ScreenWidth()) + "x" + std::to_string(ScreenHeight());
    return RunWine({"reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d", "Default", "/f"}) &&
           RunWine({"reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default", "/d", size, "/f"});
  }

 public:
  void KeyboardLostReleasesKeys() {
    StartInPlay(500);
    // Left goes down in the game and up while another program has the keyboard.
    ASSERT_TRUE(real.Xdotool({"keydown", "Left"}));
    SwitchAwayAndBack([&] { real.Xdotool({"keyup", "Left"}); });
    ExpectPaddleFollows(400);
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void PointerOnThePicture() {
    // Without the virtual desktop the game keeps the 1024 x 768 screen's mode
    // and draws the frame unscaled at its corner: NEW GAME is where it shows.
    ASSERT_TRUE(RunWine({"reg", "delete", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/f"}));
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"mousemove", "320", "225"}));
    ASSERT_TRUE(real.Xdotool({"click", "1"}));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, 320); }, 10s))
        << "a click on NEW GAME did not start play";
    ExpectPaddleFollows(100);
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
    // On a desktop larger than the mode, switched away and back, the pointer
    // still reads the frame pixel under it.
    ASSERT_TRUE(UseDesktopOfTheScreensSize());
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"mousemove", "300", "300"}));
    ASSERT_TRUE(Press("n"));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsPaddleAt(s, 300); }, 10s));
    SwitchAwayAndBack([] {});
    for (int x : {100, 420}) ExpectPaddleFollows(x);
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void BoxHoldsPlay() {
    fs::remove(home_ / ".asoundrc");
    ASSERT_TRUE(real.StartCommand({"wine", "zorpa.exe"}, Environment(), real.folder()));
    std::string windows;
    ASSERT_TRUE(WaitForErrorBox(&windows)) << windows;
    // Start-up's seconds pass behind the box, and still no menu.
    std::this_thread::sleep_for(4s);
    Screenshot shot;
    ASSERT_TRUE(real.Shoot(&shot));
    EXPECT_FALSE(ShowsMenu(shot)) << "the game went on behind its box";
    ASSERT_TRUE(DismissErrorBox()) << "the box stayed up";
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 30s)) << "no menu after the box";
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void ShortTapCounts() {
    StartAndWaitForMenu();
    // xdotool lets the key go at once, well within a frame.
    ASSERT_TRUE(real.Xdotool({"key", "h"}));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s)) << "no help";
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void KeysByTheirLabels() {
    // A French keyboard: xdotool presses the key that shows each letter.
    ASSERT_TRUE(real.RunOnDisplay({"setxkbmap", "fr"}, nullptr));
    StartAndWaitForMenu();
    ASSERT_TRUE(Press("a"));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(real.Running()) << "the key labelled A quit";
    ASSERT_TRUE(Press("q"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void AltEnterThereAndBack() {
    // A desktop larger than the mode: the exclusive mode, then an ordinary
    // window of twice the frame's size in its frame, then the mode again.
    ASSERT_TRUE(UseDesktopOfTheScreensSize());
    StartAndWaitForMenu();
    auto altEnter = [&] {
      return real.Xdotool({"keydown", "alt"}) && Press("Return") && real.Xdotool({"keyup", "alt"});
    };
    for (bool windowed : {true, false}) {
      ASSERT_TRUE(altEnter());
      std::string window;
      EXPECT_TRUE(WaitFor(
          [&] {
            window = GameWindow();
            if (!windowed) return window.rfind("640x480+0+0", 0) == 0;
            const int width = std::atoi(window.c_str());
            const int height = std::atoi(window.c_str() + window.find('x') + 1);
            return width > 2 * 640 && width < 2 * 640 + 40 && height > 2 * 480 && height < 2 * 480 + 60;
          },
          20s))
          << window;
    }
    // The combination reached no screen: the menu is still there.
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 20s));
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void QuitValueIsExitStatus() {
    StartAndWaitForMenu();
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void FrameShownIsTheCoresFrame() {
    StartAndWaitForMenu();
    ASSERT_TRUE(Press("h"));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s))
        << "the help page's balls are not the frame's, pixel for pixel";
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
  void AwayPausesPlay() {
    StartInPlay(300);
    ExpectUnseenWhileAwayAndBack(300);
    ASSERT_TRUE(Press("Escape"));
    EXPECT_TRUE(ExitsWith(0));
  }
};

TEST_P(RealWineHostCases, Holds) {
  using F = RealWineHostCases;
  PoseHostCase<F>(this, GetParam(),
                  {
                      {"KeyboardLostReleasesKeys", &F::KeyboardLostReleasesKeys},
                      {"PointerOnThePicture", &F::PointerOnThePicture},
                      {"BoxHoldsPlay", &F::BoxHoldsPlay},
                      {"AwayPausesPlay", &F::AwayPausesPlay},
                      {"QuitValueIsExitStatus", &F::QuitValueIsExitStatus},
                      {"FrameShownIsTheCoresFrame", &F::FrameShownIsTheCoresFrame},
                      {"ShortTapCounts", &F::ShortTapCounts},
                      {"KeysByTheirLabels", &F::KeysByTheirLabels},
                      {"AltEnterThereAndBack", &F::AltEnterThereAndBack},
                  },
                  {
                      {"ShiftAsTyped",
                       "Windows gives Shift with each key message (GetKeyState in the window procedure); typing a "
                       "name needs a whole game, which WholeGameToGameOverRewritesTheTableAsOnLinux plays"},
                      {"UnableToSaveIsTold",
                       "a save comes only at the end of a whole game, which nobody playing takes from 25 s "
                       "to minutes; the rewrite and its box are the game's own, and the Windows build's "
                       "file suites (wine.rules) fail the table's rewrite"},
                  });
}

INSTANTIATE_TEST_SUITE_P(Table, RealWineHostCases, ::testing::ValuesIn(HostCases()), HostCaseName);

}  // namespace
