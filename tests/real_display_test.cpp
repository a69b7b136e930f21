// The real game in a real (virtual) X display, driven with xdotool and read
// back with ImageMagick's import, as a player would meet it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/shared/gdi.h"
#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

class RealDisplay : public ::testing::Test {
 protected:
  std::string Gfx(const char* name) { return real.folder() + "/gfx/" + name; }
  // The title picture's upper part, where the menu draws nothing over it.
  bool ShowsMenu(const Screenshot& shot) { return Shows(shot, logo, 0, 0, true, 0, 200); }
  bool ShowsGlyphsOf(const Screenshot& shot, const std::string& text, int x, int y) {
    return ShowsText(shot, letters, text, x, y);
  }
  void StartAndWaitForMenu(const std::vector<std::string>& environment = {}) {
    ASSERT_TRUE(real.Start(environment));
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu";
  }
  // A table any finished game beats, so a name is asked for.
  std::string BeatableTable() {
    std::string table = real.folder() + "/maps/scores.file";
    std::ofstream out(table, std::ios::binary);
    for (int i = 0; i < 10; ++i) out << "low -" << (900000 + i) << "\r\n";
    out << "\xA9\r\n";
    return table;
  }
  // From the menu into name entry: true once it asks for a name.
  bool LoseAGame() { return LoseAGameToNameEntry(real, letters); }
  // The table's text once it starts with the given text, or as it is at the deadline.
  std::string WaitForTableStarting(const std::string& table, const std::string& start) {
    std::string content;
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(table, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
      if (content.rfind(start, 0) == 0) break;
      std::this_thread::sleep_for(50ms);
    }
    return content;
  }
  RealGame real;
  Picture logo{Gfx("zorpa.bmp"), 640, 480};
  Picture letters{Gfx("letters.bmp"), 752, 80};
  Picture ball{Gfx("ball.bmp"), 8, 8};
  Picture paddle{Gfx("paddle.bmp"), 64, 16};
};

TEST_F(RealDisplay, MenuShowsTheTitlePictureSoonAfterStart) {
  auto started = std::chrono::steady_clock::now();
  StartAndWaitForMenu();
  EXPECT_EQ(real.WindowName(), "zorpa 1.0");
  // Start-up spends three seconds draining input and waiting before the menu.
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 8s) << "the menu took long to appear";
}

// GameIconOnTheWindow: the window hands the desktop the game's 64 x 64 icon.
TEST_F(RealDisplay, GameIconOnTheWindowReachesTheDesktop) {
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  // The window is named as it is made, and given its icon just after.
  std::string icon;
  for (int i = 0; i < 100 && icon.find("Icon (") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(50ms);
    real.RunOnDisplay({"xprop", "-name", "zorpa 1.0", "_NET_WM_ICON"}, &icon);
  }
  // xprop draws the icon in characters, brighter pixels as denser ones.
  size_t art = icon.find("Icon (64 x 64):");
  ASSERT_NE(art, std::string::npos) << icon.substr(0, 200);
  EXPECT_GT(std::count_if(icon.begin() + static_cast<long>(art + 15), icon.end(),
                          [](char c) { return c != ' ' && c != '\t' && c != '\n'; }),
            500)
      << "an icon with hardly anything on it";
  // Its outside is clear and its middle opaque: width, height, then ARGB pixels.
  std::string raw;
  ASSERT_TRUE(
      real.RunOnDisplay({"xprop", "-name", "zorpa 1.0", "-f", "_NET_WM_ICON", "32x", " = $0+", "_NET_WM_ICON"}, &raw));
  std::vector<uint32_t> words;
  for (size_t at = raw.find("0x"); at != std::string::npos; at = raw.find("0x", at + 2))
    words.push_back(static_cast<uint32_t>(std::stoul(raw.substr(at), nullptr, 16)));
  ASSERT_EQ(words.size(), 2u + 64 * 64);
  EXPECT_EQ(words[2] >> 24, 0u) << "the corner is not clear";
  EXPECT_EQ(words[2 + 32 * 64 + 32] >> 24, 0xFFu) << "the middle is not opaque";
}

// BadIconMeansNoIcon: an icon that is not a file, a small file that asks for
// a picture of 2048 x 2048, or a small picture in a file of a megabyte (not
// read at all) leaves the desktop's own icon, and the game comes to its menu
// as ever.
TEST(RealIcon, BadIconMeansNoIcon) {
  enum class Icon { Fifo, HugeRunLengths, HugeFile };
  for (Icon kind : {Icon::Fifo, Icon::HugeRunLengths, Icon::HugeFile}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RealGame real;
    const std::string icon = real.folder() + "/gfx/icon.bmp";
    std::filesystem::remove(icon);
    if (kind == Icon::Fifo) {
      ASSERT_EQ(mkfifo(icon.c_str(), 0644), 0);
    } else {
      std::ofstream out(icon, std::ios::binary);
      auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
      };
      const bool runs = kind == Icon::HugeRunLengths;
      const uint32_t side = runs ? 2048 : 64, palette = 256 * 4, pixels = 14 + 40 + palette;
      const uint32_t data = runs ? 2 : side * side;
      out << "BM";
      put(pixels + data, 4), put(0, 4), put(pixels, 4);
      put(40, 4), put(side, 4), put(side, 4), put(1, 2), put(8, 2), put(runs ? 1 : 0, 4), put(data, 4), put(0, 4);
      put(0, 4), put(256, 4), put(0, 4);
      out << std::string(palette, '\x7f');
      if (runs) put(0x0100, 2);  // the end of the picture at once: every pixel is black
      else out << std::string(data, '\x01') << std::string(1 << 20, '\0');
    }
    Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); }, 20s))
        << "no menu";
    std::string property;
    real.RunOnDisplay({"xprop", "-name", "zorpa 1.0", "_NET_WM_ICON"}, &property);
    EXPECT_EQ(property.find("Icon ("), std::string::npos) << property.substr(0, 200);
  }
}

// DisplayLostWhileAway: while the window is unmapped during play no frame is
// made, so nothing is lost or scored unseen; the tick on its way when the
// window went may still end. Mapped again, the game goes on.
TEST_F(RealDisplay, DisplayLostWhileAwayMakesNoFrameUntilTheWindowIsBack) {
  std::string trace = real.folder() + "/frames.trace";
  StartAndWaitForMenu({"LD_PRELOAD=" ZORPA_FRAME_TRACE_LIBRARY, "ZORPA_FRAME_TRACE=" + trace});
  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "300"}));
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, paddle, 300, 450, false); }, 10s));
  std::string window;
  ASSERT_TRUE(real.RunOnDisplay({"xdotool", "search", "--name", "zorpa 1.0"}, &window));
  window = window.substr(0, window.find('\n'));
  auto unmapped = std::chrono::steady_clock::now();
  ASSERT_TRUE(real.Xdotool({"windowunmap", "--sync", window}));
  std::this_thread::sleep_for(3s);  // the player is away this long
  auto mapped = std::chrono::steady_clock::now();
  ASSERT_TRUE(real.Xdotool({"windowmap", "--sync", window}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, paddle, 300, 450, false); }, 10s))
      << "the game did not come back";
  ASSERT_TRUE(real.CloseWindow());
  ASSERT_TRUE(real.WaitForExit(10s));

  auto at = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  };
  std::ifstream in(trace);
  long long frame = 0;
  int whileAway = 0, lateWhileAway = 0, afterwards = 0;
  while (in >> frame) {
    if (frame > at(unmapped) && frame < at(mapped)) ++whileAway;
    if (frame > at(unmapped + 200ms) && frame < at(mapped)) ++lateWhileAway;
    if (frame > at(mapped)) ++afterwards;
  }
  EXPECT_LE(whileAway, 2);
  EXPECT_EQ(lateWhileAway, 0) << "frames were made while the window was away";
  EXPECT_GT(afterwards, 0) << "no frame once the window was back";
}

// ShortTapCounts: each key xdotool taps is let go well within a frame, so H and
// Space act only because a tap is held for the polls.
TEST_F(RealDisplay, ShortTapCountsHelpShowsTheBallPicturesAndSpaceReturns) {
  StartAndWaitForMenu();
  ASSERT_TRUE(real.Xdotool({"key", "h"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s))
      << "no help screen with its balls";
  ASSERT_TRUE(real.Xdotool({"key", "space"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
}

TEST_F(RealDisplay, PaddleFollowsTheMouseAndF1ReturnsToTheMenu) {
  StartAndWaitForMenu();
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  for (int x : {100, 420, 30}) {
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(x), "300"}));
    EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, paddle, x, 450, false); }, 10s))
        << "paddle not under the mouse at x " << x;
  }
  ASSERT_TRUE(real.Xdotool({"key", "F1"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
}

TEST_F(RealDisplay, LostGameTakesANameRewritesTheTableAndClicksBack) {
  std::string table = BeatableTable();
  StartAndWaitForMenu();
  ASSERT_TRUE(LoseAGame()) << "no name entry";
  EXPECT_TRUE(real.Xdotool({"type", "--delay", "60", "ace"}));
  EXPECT_TRUE(real.Xdotool({"key", "Return"}));
  std::string content = WaitForTableStarting(table, "ace ");
  EXPECT_EQ(content.rfind("ace ", 0), 0u) << content;
  EXPECT_NE(content.find("low -900000\r\n"), std::string::npos);
  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "405"}));
  ASSERT_TRUE(real.Xdotool({"click", "1"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
}

// ShiftAsTyped: fast typing keeps every key's own case, whatever the frame
// timing; the space is stored as the table's stand-in.
TEST_F(RealDisplay, ShiftAsTypedKeepsAFastNamesCase) {
  std::string table = BeatableTable();
  StartAndWaitForMenu();
  ASSERT_TRUE(LoseAGame()) << "no name entry";
  EXPECT_TRUE(real.Xdotool({"type", "--delay", "12", "NeW"}));
  // AltEnterWindow: the combination types nothing, so it cannot end the name.
  EXPECT_TRUE(real.Xdotool({"key", "alt+Return", "alt+Return"}));
  EXPECT_TRUE(real.Xdotool({"type", "--delay", "12", "comer Zz"}));
  EXPECT_TRUE(real.Xdotool({"key", "Return"}));
  std::string content = WaitForTableStarting(table, "NeWcomer_Zz ");
  EXPECT_EQ(content.rfind("NeWcomer_Zz ", 0), 0u) << content;
}

// StartUpKeysNeverAct: taps of the quit key, the new-game key and
// Escape while the game loads, early and in the last half second, all come to
// nothing; a tap once the menu is up still counts.
TEST_F(RealDisplay, StartUpKeysNeverAct) {
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(real.Xdotool({"key", "q"}));
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  // Start-up takes at least three seconds from here; this lands in its final
  // flush, after the flush has asked for every key.
  std::this_thread::sleep_until(started + 2600ms);
  ASSERT_TRUE(real.Xdotool({"key", "Escape", "q"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu";
  EXPECT_FALSE(real.WaitForExit(1500ms)) << "a key tapped during start-up acted";
  Screenshot shot;
  ASSERT_TRUE(real.Shoot(&shot));
  EXPECT_TRUE(ShowsMenu(shot)) << "a key tapped during start-up left the menu";
  ASSERT_TRUE(real.Xdotool({"key", "q"}));
  EXPECT_TRUE(real.WaitForExit(10s));
}

// EvenPixels: on a 1920 x 1080 desktop the frame is scaled by the whole
// factor 2, every pixel a 2 x 2 square, 320 pixels in from each side and 60
// from the top and bottom; a desktop point reads as the frame pixel under it.
TEST(RealDisplayScaled, FrameFillsTheDesktopAndThePointerMapsIntoIt) {
  RealGame real(1920, 1080);
  Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  const int scale = 2, left = 320, top = 60;
  // Every screen pixel of the frame pixel's square shows its colour.
  auto showsPixel = [&](const Screenshot& shot, int x, int y, uint32_t colour) {
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx)
        if (shot.Pixel(left + x * scale + dx, top + y * scale + dy) != colour) return false;
    return true;
  };
  auto shows = [&](const Screenshot& shot, const Picture& picture, int atX, int atY, bool keyed, int rows) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < picture.width; ++x) {
        uint32_t expected = picture.At(x, y);
        if (keyed && expected == 0) continue;
        if (!showsPixel(shot, atX + x, atY + y, expected)) return false;
      }
    return true;
  };
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, logo, 0, 0, true, 200); }, 20s));
  Screenshot shot;
  ASSERT_TRUE(real.Shoot(&shot));
  for (int y = 0; y < 1080; y += 60) {  // the borders stay black
    EXPECT_EQ(shot.Pixel(100, y), 0u);
    EXPECT_EQ(shot.Pixel(1820, y), 0u);
  }
  for (int x = 0; x < 1920; x += 60) {
    EXPECT_EQ(shot.Pixel(x, 30), 0u);
    EXPECT_EQ(shot.Pixel(x, 1050), 0u);
  }
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  // Desktop x 521 lies in frame pixel 100: (521 - 320) / 2 = 100.5.
  ASSERT_TRUE(real.Xdotool({"mousemove", "521", "600"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, paddle, 100, 450, false, 16); }, 10s));
  // Over the left border the pointer reads as frame x 0.
  ASSERT_TRUE(real.Xdotool({"mousemove", "30", "600"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, paddle, 0, 450, false, 16); }, 10s));
}

// EvenPixels: below twice the frame's size the frame fills the desktop, each
// pixel 1.6 screen pixels with only its edges softened, so inside any patch of
// one colour the screen shows exactly that colour.
TEST(RealDisplayScaled, EvenPixelsFillASmallDesktopWithSoftenedEdges) {
  RealGame real(1024, 768);
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  std::vector<std::pair<int, int>> patches;  // frame pixels whose 3 x 3 neighbourhood is one colour
  for (int y = 1; y < 200 && patches.size() < 400; y += 3)
    for (int x = 1; x < 639; x += 3) {
      const uint32_t colour = logo.At(x, y);
      bool even = colour != 0;
      for (int dy = -1; dy <= 1 && even; ++dy)
        for (int dx = -1; dx <= 1 && even; ++dx) even = logo.At(x + dx, y + dy) == colour;
      if (even) patches.emplace_back(x, y);
    }
  ASSERT_GT(patches.size(), 50u);
  auto shows = [&](const Screenshot& shot) {
    for (auto [x, y] : patches)
      if (shot.Pixel(static_cast<int>((x + 0.5) * 1.6), static_cast<int>((y + 0.5) * 1.6)) != logo.At(x, y))
        return false;
    return true;
  };
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  EXPECT_TRUE(real.WaitForScreen(shows, 20s)) << "the title picture does not fill the desktop";
}

// AltEnterWindow: Alt+Enter turns the frame covering the desktop into an
// ordinary window and back. Xvfb runs no window manager, so what is checked is
// what the game asks of one: the decoration hint, a resizable size and the
// window's place; whether it stays on top is the manager's to grant and is not
// seen here. SDL gives the hint only on a server that knows the Motif hints
// atom, as every window manager makes it; the test makes it once the game is
// connected, so the server (which forgets atoms when its last client leaves)
// keeps it.
struct WindowPlace {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const WindowPlace&) const = default;
};

WindowPlace PlaceOf(RealGame& real, const std::string& id) {
  std::string info = real.Query({"xwininfo", "-id", id});
  auto field = [&](const std::string& name) {
    size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
  };
  return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

// The third of the Motif hints' five numbers: whether the window wants a frame.
std::string DecorationsOf(RealGame& real, const std::string& id) {
  std::string hints = real.Query({"xprop", "-id", id, "_MOTIF_WM_HINTS"});
  size_t equals = hints.find(" = ");
  if (equals == std::string::npos) return hints;
  size_t third = equals + 3;
  for (int comma = 0; comma < 2 && third != std::string::npos; ++comma) third = hints.find(", ", third) + 2;
  return hints.substr(third, hints.find(',', third) - third);
}

TEST(RealWindowed, AltEnterWindowGivesADecoratedWindowAndBack) {
  RealGame real(1920, 1080);
  Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  // Where the frame shows on the desktop; frame pixel x has its centre at
  // left + (x + 1/2) * width / 640, and likewise down.
  struct Frame {
    int left, top, width, height;
    int X(double x) const { return left + static_cast<int>((x + 0.5) * width / 640); }
    int Y(double y) const { return top + static_cast<int>((y + 0.5) * height / 480); }
  };
  auto shows = [&](const Screenshot& shot, const Picture& picture, int atX, int atY, int rows, const Frame& frame) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < picture.width; ++x) {
        uint32_t expected = picture.At(x, y);
        if (expected == 0) continue;
        if (shot.Pixel(frame.X(atX + x), frame.Y(atY + y)) != expected) return false;
      }
    return true;
  };
  auto waitForPlace = [&](const std::string& id, const WindowPlace& wanted) {
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
      if (PlaceOf(real, id) == wanted) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  const WindowPlace desktop{0, 0, 1920, 1080};
  const WindowPlace window{320, 60, 1280, 960};  // centred on the desktop
  const Frame onDesktop{320, 60, 1280, 960};
  const Frame inWindow{320, 60, 1280, 960};
  // Resized to 1300 x 1000, the window holds the frame 1280 x 960, 10 pixels
  // in from the sides and 20 from the top and bottom.
  const WindowPlace resized{320, 60, 1300, 1000};
  const Frame inResized{320 + 10, 60 + 20, 1280, 960};

  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  real.Query({"xprop", "-root", "-f", "_MOTIF_WM_HINTS", "32c", "-set", "_MOTIF_WM_HINTS", "0"});
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, logo, 0, 0, 200, onDesktop); }, 20s));
  // Only now, and only the window shown: SDL may make the window anew for its
  // renderer, and a busy machine lets the first one be found before it goes.
  std::string id = real.Query({"xdotool", "search", "--onlyvisible", "--name", "zorpa 1.0"});
  id = id.substr(0, id.find('\n'));
  EXPECT_EQ(PlaceOf(real, id), desktop);

  ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
  ASSERT_TRUE(waitForPlace(id, window)) << "no 1280 x 960 window";
  EXPECT_EQ(DecorationsOf(real, id), "0x1");
  EXPECT_EQ(real.Query({"xprop", "-id", id, "WM_NORMAL_HINTS"}).find("maximum size: 1280 by 960"), std::string::npos)
      << "the window cannot be resized";
  // The frame fills the window at twice its size, and the pointer maps onto it.
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, logo, 0, 0, 200, inWindow); }, 10s));
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(inWindow.X(100)), "700"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, paddle, 100, 450, 16, inWindow); }, 10s))
      << "the paddle is not under the pointer in the window";
  // Resized, the frame keeps its shape, letterboxed, and the pointer still maps onto it.
  ASSERT_TRUE(real.Xdotool({"windowsize", id, "1300", "1000"}));
  ASSERT_TRUE(waitForPlace(id, resized)) << "the window was not resized";
  ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(inResized.X(200)), "600"}));
  Screenshot shot;
  EXPECT_TRUE(
      real.WaitForScreen([&](const Screenshot& s) { return shows(s, paddle, 200, 450, 16, inResized); }, 10s, &shot))
      << "the paddle is not under the pointer in the resized window";
  for (int y = 60; y < 1060; y += 50) EXPECT_EQ(shot.Pixel(320 + 5, y), 0u) << "no black border at " << y;

  ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
  ASSERT_TRUE(waitForPlace(id, desktop)) << "the desktop is not covered again";
  EXPECT_EQ(DecorationsOf(real, id), "0x0");
  ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(onDesktop.X(100)), "600"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return shows(s, paddle, 100, 450, 16, onDesktop); }, 10s))
      << "the paddle is not under the pointer on the desktop";
}

TEST_F(RealDisplay, EscapeEndsTheGame) {
  StartAndWaitForMenu();
  ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RealDisplay, ClosingTheWindowEndsTheGame) {
  StartAndWaitForMenu();
  ASSERT_TRUE(real.CloseWindow());
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// NoDisplayNoGame: with no desktop to show on, SDL would fall back to a
// driver that shows nothing and the game would run unseen for ever. It ends
// instead, at once, with a failure (StartFailureIsAFailure), saying why in one
// line, and only that line (QuietLibraries): in a login
// session and outside one (no XDG_RUNTIME_DIR, where the Wayland library would
// add a line of its own).
TEST(RealNoDisplay, NoDisplayNoGameEndsAtOnceSayingWhy) {
  const ScratchFolder runtime("runtime");
  for (const std::string& session :
       {std::string("XDG_RUNTIME_DIR=") + runtime.path().string(), std::string("-u XDG_RUNTIME_DIR")}) {
    SCOPED_TRACE(session);
    std::string command = std::string("cd '") + ZORPA_RUN_DIR + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + session +
                          " SDL_AUDIODRIVER=dummy timeout 20 '" + ZORPA_BINARY +
                          "' 2>&1 >/dev/null; echo \"status $?\"";
    auto started = std::chrono::steady_clock::now();
    FILE* game = popen(command.c_str(), "r");
    ASSERT_NE(game, nullptr);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, game) != nullptr) said += buffer;
    pclose(game);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(said, "zorpa: no display found to show the game on (DISPLAY is not set)\nstatus 1\n");
    // Start-up's first input flush takes a second before the window is tried.
    EXPECT_LT(took, 5s) << "the game did not end at once";
  }
}

void EndsWithTheMissingMapBox(RealGame& real);

// NotAFileReadsAsMissing: a FIFO for the first map is as good as none.
TEST(RealBrokenData, MissingLevelMapShowsItsBoxAndReturnEndsTheGame) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "missing");
    RealGame real;
    std::string map = real.folder() + "/maps/1.map";
    std::filesystem::remove(map);
    if (fifo) {
      ASSERT_EQ(mkfifo(map.c_str(), 0644), 0);
    }
    EndsWithTheMissingMapBox(real);
  }
}

TEST_F(RealDisplay, NotAFileReadsAsMissingAndOddSoundsAreRefusedOnTheRealGame) {
  const std::string run = real.folder();
  for (const char* file :
       {"/gfx/bg1.bmp", "/sounds/1.wav", "/sounds/2.wav", "/sounds/hit.wav", "/maps/help.file", "/maps/scores.file"})
    std::filesystem::remove(run + file);
  ASSERT_EQ(mkfifo((run + "/gfx/bg1.bmp").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((run + "/maps/help.file").c_str(), 0644), 0);
  std::filesystem::create_directory(run + "/sounds/2.wav");
  std::filesystem::create_symlink("/dev/zero", run + "/sounds/hit.wav");
  std::filesystem::create_symlink("/dev/zero", run + "/maps/scores.file");
  {
    // A whole PCM sound of 64 KiB at 1 Hz: 18 hours once converted.
    std::ofstream out(run + "/sounds/1.wav", std::ios::binary);
    const uint32_t samples = 65536;
    auto put = [&](uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
    };
    out << "RIFF";
    put(36 + samples, 4);
    out << "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(1, 4), put(1, 4), put(1, 2), put(8, 2);
    out << "data";
    put(samples, 4);
    out << std::string(samples, '\x80');
  }
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  // Each of the three sounds gives its box in start-up; Return dismisses it.
  // Each box takes the keyboard and hands it back to the game as it goes.
  int boxes = 0;
  bool menu = false;
  for (auto deadline = std::chrono::steady_clock::now() + 40s; !menu && std::chrono::steady_clock::now() < deadline;) {
    if (real.WindowNames().find("Error") != std::string::npos) {
      std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(real.Xdotool({"key", "Return"}));
      ++boxes;
      std::this_thread::sleep_for(300ms);
      continue;
    }
    menu = real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 500ms);
  }
  ASSERT_TRUE(menu) << "no menu after " << boxes << " boxes";
  EXPECT_EQ(boxes, 3);
  // The help and the table read as missing: their screens come and go, the
  // help's with its prompt alone (no line names a ball, so none is drawn).
  ASSERT_TRUE(real.Xdotool({"key", "h"}));
  // (SPACE BAR is drawn in another colour over the rest.)
  ASSERT_TRUE(real.WaitForScreen(
      [&](const Screenshot& s) {
        return ShowsGlyphsOf(s, "PRESS", 212, 400) && ShowsGlyphsOf(s, "TO CONTINUE", 212 + 16 * 8, 400);
      },
      10s));
  ASSERT_TRUE(real.Xdotool({"key", "space"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
  ASSERT_TRUE(real.Xdotool({"key", "s"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsGlyphsOf(s, "HIGH SCORES", 276, 25); }, 10s));
  ASSERT_TRUE(real.Xdotool({"key", "space"}));
  EXPECT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
  EXPECT_TRUE(std::filesystem::is_symlink(run + "/maps/scores.file"));
}

void EndsWithTheMissingMapBox(RealGame& real) {
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  std::string boxes;
  for (int i = 0; i < 200 && boxes.find("Error") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    boxes = real.WindowNames();
  }
  ASSERT_NE(boxes.find("Error"), std::string::npos) << boxes;
  // The box has the keyboard: Return dismisses it, and the game ends.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(10s, &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RealSound, FirstBouncesPutSamplesIntoTheOutput) {
  RealGame real;
  std::string output = real.folder() + "/audio.raw";
  ASSERT_TRUE(real.Start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output}));
  ASSERT_TRUE(real.WaitForWindow(10s));
  auto read = [&]() {
    std::ifstream in(output, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto loud = [](const std::string& bytes) {
    return std::count_if(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
  };
  // Silence is written while nothing plays.
  std::this_thread::sleep_for(4500ms);
  std::string quiet = read();
  EXPECT_GT(quiet.size(), 0u);
  EXPECT_EQ(loud(quiet), 0);
  ASSERT_TRUE(real.Xdotool({"key", "n"}));
  bool heard = false;
  for (int i = 0; i < 300 && !heard; ++i) {
    std::this_thread::sleep_for(100ms);
    heard = loud(read()) > 100;
  }
  EXPECT_TRUE(heard) << "no effect reached the audio output";
}

}  // namespace
