// The real game on the screens and under the limits players meet: X screens
// of every depth, with and without shared memory, a GL that is missing, hangs
// or crashes, a screen it cannot show its frames on at all, and a file-size
// limit at the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

bool ShowsMenu(const Screenshot& shot, const Picture& logo) { return Shows(shot, logo, 0, 0, true, 0, 200); }

// From the menu into play: the paddle follows the pointer.
void PlaysFromTheMenu(RealGame& real) {
  const Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "300"}));
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  ASSERT_TRUE(real.Xdotool({"mousemove", "200", "300"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, paddle, 200, 450, false); }, 10s))
      << "no paddle under the pointer";
}

void EndsWithStatus(RealGame& real, int expected) {
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), expected);
}

// The id of the game's error box once it is on screen (xwininfo's list of
// top-level windows), or "" if none comes within 15 s.
std::string WaitForBox(RealGame& real) {
  for (int i = 0; i < 300 && real.Running(); ++i) {
    const std::string windows = real.WindowNames();
    const size_t name = windows.find("\"Error\"");
    if (name != std::string::npos) {
      const size_t id = windows.find("0x", windows.rfind('\n', name) + 1);
      return windows.substr(id, windows.find(' ', id) - id);
    }
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

// A font path of one empty font folder: not even the server's built-in fonts,
// so no box can be drawn.
void TakeEveryFontAway(RealGame& real) {
  const std::string fonts = real.folder() + "/no-fonts";
  std::filesystem::create_directory(fonts);
  std::ofstream(fonts + "/fonts.dir") << "0\n";
  ASSERT_TRUE(real.RunOnDisplay({"xset", "fp", fonts}, nullptr));
}

void MenuThenPlayThenClose(RealGame& real) {
  const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s, logo); }, 20s)) << "no menu";
  PlaysFromTheMenu(real);
  ASSERT_TRUE(real.CloseWindow());
  EndsWithStatus(real, 0);
}

// AnyTrueColourScreen: 16-bit 565, 24-bit and 30-bit (10-10-10) screens, each
// with the shared-memory extension and without it (a remote server).
struct ScreenCase {
  int depth;
  bool sharedMemory;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
  *out << screen.depth << "-bit, " << (screen.sharedMemory ? "shared memory" : "sent");
}

class RealScreenDepth : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RealScreenDepth, AnyTrueColourScreenShowsTheMenuAndPlay) {
  const ScreenCase& screen = GetParam();
  RealGame real(640, 480, screen.depth,
                screen.sharedMemory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
  ASSERT_TRUE(real.Start());
  MenuThenPlayThenClose(real);
}

INSTANTIATE_TEST_SUITE_P(Screens, RealScreenDepth,
                         ::testing::Values(ScreenCase{16, true}, ScreenCase{16, false}, ScreenCase{24, true},
                                           ScreenCase{24, false}, ScreenCase{30, true}, ScreenCase{30, false}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return "Depth" + std::to_string(info.param.depth) +
                                  (info.param.sharedMemory ? "Shared" : "Sent");
                         });

// FewColoursNoGame, StartFailureIsAFailure: on a screen of 256 colours the
// game says why in one box and, once it is dismissed, ends with a failure;
// where not even a box can be drawn (no font at all), in one line on
// standard error.
TEST(RealFewColours, FewColoursNoGameSaysSoOnceAndFails) {
  for (bool box : {true, false}) {
    SCOPED_TRACE(box ? "in a box" : "on standard error");
    RealGame real(640, 480, 8);
    const std::string said = real.folder() + "/said.txt";
    if (box) {
      ASSERT_TRUE(real.Start());
      ASSERT_NE(WaitForBox(real), "") << "no box";
      std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(real.Xdotool({"key", "Return"}));
    } else {
      TakeEveryFontAway(real);
      ASSERT_TRUE(real.StartCommand({"sh", "-c", "exec \"$0\" 2>said.txt", ZORPA_BINARY}, {}, real.folder()));
    }
    EndsWithStatus(real, 1);
    if (!box) {
      std::ifstream in(said);
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(text,
                "zorpa: This screen shows only 256 colours or fewer; zorpa needs thousands (16 bits a pixel or "
                "more).\n");
    }
  }
}

// GlOnlyWhenProvenFast: a GL that is missing (no driver where it is looked
// for), hangs as it is loaded, or crashes for want of address space is never
// loaded into the game: it draws its frames itself.
TEST(RealBrokenGl, GlOnlyWhenProvenFastAnyBrokenGlLeavesTheGamePlaying) {
  const ScratchFolder noDrivers("no-gl-drivers");
  struct Case {
    const char* what;
    std::vector<std::string> command;
    std::vector<std::string> environment;
  };
  const std::vector<Case> cases = {
      {"no driver", {ZORPA_BINARY}, {"LIBGL_DRIVERS_PATH=" + noDrivers.path().string()}},
      {"a hanging driver", {ZORPA_BINARY}, {"LIBGL_DRIVERS_PATH=" ZORPA_HANGING_GL_DIR}},
      {"600 MB of address space", {"prlimit", "--as=600000000", ZORPA_BINARY}, {}},
  };
  for (const Case& gl : cases) {
    SCOPED_TRACE(gl.what);
    RealGame real;
    ASSERT_TRUE(real.StartCommand(gl.command, gl.environment, real.folder()));
    MenuThenPlayThenClose(real);
  }
}

// A process's children, from the kernel's own list.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  for (pid_t child = 0; in >> child;) children.push_back(child);
  return children;
}

// Gone, or dead and waiting only to be reaped by whoever adopted it.
bool Ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// A game killed while its GL probe hangs takes the probe with it.
TEST(RealBrokenGl, GlProbeEndsWithTheGame) {
  RealGame real;
  ASSERT_TRUE(real.Start({"LIBGL_DRIVERS_PATH=" ZORPA_HANGING_GL_DIR}));
  std::vector<pid_t> probes;
  for (int i = 0; i < 1000 && probes.empty(); ++i) {
    std::this_thread::sleep_for(20ms);
    probes = ChildrenOf(real.pid());
  }
  ASSERT_EQ(probes.size(), 1u) << "no probe";
  ASSERT_EQ(kill(real.pid(), SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    std::this_thread::sleep_for(20ms);
    ended = Ended(probes[0]);
  }
  EXPECT_TRUE(ended) << "the probe outlived the game";
}

// BlackBeforeTheFirstFrame: a box dismissed in start-up leaves black behind
// it on the game's window, not its own picture, until the menu comes.
TEST(RealStartUpBox, BlackBeforeTheFirstFrameWhereTheBoxWas) {
  RealGame real;
  std::filesystem::remove(real.folder() + "/sounds/1.wav");
  const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  ASSERT_TRUE(real.Start());
  ASSERT_NE(WaitForBox(real), "") << "no box";
  std::this_thread::sleep_for(300ms);
  // The box's picture stood on the screen around its middle.
  Screenshot shot;
  ASSERT_TRUE(real.Shoot(&shot));
  ASSERT_NE(shot.Pixel(320, 240), 0u) << "no box in the middle";
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  for (int i = 0; i < 100 && real.WindowNames().find("\"Error\"") != std::string::npos; ++i)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(real.Shoot(&shot));
  if (!ShowsMenu(shot, logo)) {
    int lit = 0;
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < 640; x += 4) lit += shot.Pixel(x, y) != 0;
    EXPECT_EQ(lit, 0) << "the box's picture stayed on the window";
  }
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s, logo); }, 20s)) << "no menu";
}

// FileSizeLimitFailsTheSave: under a file-size limit smaller than the table,
// Enter at name entry tells the failed save in the game's box, the table and
// its folder stay as they were, and play goes on.
TEST(RealFileSizeLimit, FileSizeLimitFailsTheSaveInTheBoxAndPlayGoesOn) {
  RealGame real;
  const std::filesystem::path maps = real.folder() + "/maps";
  {
    std::ofstream out(maps / "scores.file", std::ios::binary);
    for (int i = 0; i < 10; ++i) out << "low -" << (900000 + i) << "\r\n";
    out << "\xA9\r\n";
  }
  auto listing = [&] {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(maps))
      names += entry.path().filename().string() + " " + std::to_string(entry.file_size()) + "\n";
    return names;
  };
  const std::string before = listing();
  const Picture letters(real.folder() + "/gfx/letters.bmp", 752, 80);
  const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  ASSERT_TRUE(real.StartCommand({"prlimit", "--fsize=100", ZORPA_BINARY}, {}, real.folder()));
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s, logo); }, 20s)) << "no menu";
  ASSERT_TRUE(LoseAGameToNameEntry(real, letters)) << "no name entry";
  ASSERT_TRUE(real.Xdotool({"type", "limit"}));
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  ASSERT_NE(WaitForBox(real), "") << "no box; the game " << (real.Running() ? "runs" : "ended");
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  // Play goes on: the prompt's click leads back to the menu.
  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "404"}));
  ASSERT_TRUE(real.Xdotool({"click", "1"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s, logo); }, 20s)) << "no menu";
  EXPECT_EQ(listing(), before) << "the table or its folder changed";
  ASSERT_TRUE(real.CloseWindow());
  EndsWithStatus(real, 0);
}

// BoxTakenAwayIsDismissed: a start-up box whose client is killed (xkill, a
// window manager's force-close), or one that cannot be drawn for want of any
// font, counts as dismissed: the game comes to its menu, has the keyboard,
// and ends as ever.
TEST(RealBoxTakenAway, BoxTakenAwayIsDismissedAndPlayGoesOn) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "the box's client killed" : "no font");
    RealGame real;
    std::filesystem::remove(real.folder() + "/sounds/1.wav");
    const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    if (!killed) TakeEveryFontAway(real);
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    if (killed) {
      const std::string box = WaitForBox(real);
      ASSERT_FALSE(box.empty()) << "no box";
      ASSERT_TRUE(real.RunOnDisplay({"xkill", "-id", box}, nullptr));
    }
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s, logo); }, 20s)) << "no menu";
    EXPECT_EQ(real.WindowNames().find("\"Error\""), std::string::npos);
    PlaysFromTheMenu(real);
    ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
    EndsWithStatus(real, 0);
  }
}

// ScreenSizeFollowed: a screen that grows from 800 x 600 to 1600 x 1200 while
// the game runs is covered whole at once, the frame twice its size in the
// middle, and again after Alt+Enter there and back.
TEST(RealScreenGrows, ScreenSizeFollowedWhenTheScreenGrows) {
  RealGame real(1600, 1200);
  ASSERT_TRUE(real.ResizeScreen(800, 600));
  const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  auto windowSize = [&] {
    const std::string info = real.Query({"xdotool", "search", "--name", "zorpa 1.0", "getwindowgeometry"});
    const size_t at = info.find("Geometry: ");
    return at == std::string::npos ? std::string() : info.substr(at + 10, info.find('\n', at) - at - 10);
  };
  auto waitForSize = [&](const std::string& wanted) {
    for (int i = 0; i < 200; ++i) {
      if (windowSize() == wanted) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  // At 1600 x 1200 the frame is 1280 x 960 from (160, 120), each pixel 2 x 2.
  auto showsDoubledMenu = [&](const Screenshot& shot) {
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 640; x += 3) {
        const uint32_t expected = logo.At(x, y);
        if (expected != 0 && shot.Pixel(160 + 2 * x, 120 + 2 * y) != expected) return false;
      }
    return true;
  };
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(waitForSize("800x600")) << windowSize();
  ASSERT_TRUE(real.ResizeScreen(1600, 1200));
  EXPECT_TRUE(waitForSize("1600x1200")) << windowSize();
  EXPECT_TRUE(real.WaitForScreen(showsDoubledMenu, 20s)) << "no doubled menu on the grown screen";
  ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
  ASSERT_TRUE(waitForSize("1280x960")) << windowSize();
  ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
  EXPECT_TRUE(waitForSize("1600x1200")) << windowSize();
  EXPECT_TRUE(real.WaitForScreen(showsDoubledMenu, 20s)) << "no doubled menu after Alt+Enter there and back";
}

}  // namespace
