// The real game on a desktop, on a bare X server and under a window manager:
// what a player sees of the system pointer and of the window's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

// How many pixels of the system pointer show where it is now; -1 when it
// cannot be read.
int VisiblePointerPixels(RealGame& real) {
  std::string out;
  if (!real.RunOnDisplay({ZORPA_POINTER_PROBE}, &out)) return -1;
  std::istringstream in(out);
  int width = 0, height = 0, visible = -1;
  in >> width >> height >> visible;
  return visible;
}

struct Desktop {
  int width, height;
  bool windowManager;
};

std::string Describe(const Desktop& desktop) {
  return std::to_string(desktop.width) + " x " + std::to_string(desktop.height) +
         (desktop.windowManager ? " under a window manager" : " on a bare X server");
}

// SystemPointerHidden: the game draws its own pointer, so the system's never
// shows over it, on the menu or in play.
TEST(RealDesktop, SystemPointerHiddenOnTheMenuAndInPlay) {
  for (const Desktop desktop : {Desktop{1920, 1080, false}, Desktop{1920, 1080, true}, Desktop{640, 480, true}}) {
    SCOPED_TRACE(Describe(desktop));
    RealGame real(desktop.width, desktop.height);
    if (desktop.windowManager) {
      ASSERT_TRUE(real.StartWindowManager());
    }
    Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
    // Where frame pixel (x, y) shows: the frame is centred, scaled by a whole
    // factor on these desktops.
    const int scale = std::max(1, std::min(desktop.width / 640, desktop.height / 480));
    const int left = (desktop.width - 640 * scale) / 2, top = (desktop.height - 480 * scale) / 2;
    auto showsAt = [&](const Screenshot& s, const Picture& picture, int atX, int atY, int rows) {
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < picture.width; ++x) {
          const uint32_t expected = picture.At(x, y);
          if (expected != 0 && s.Pixel(left + (atX + x) * scale, top + (atY + y) * scale) != expected) return false;
        }
      return true;
    };
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return showsAt(s, logo, 0, 0, 200); }, 20s));
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(desktop.width / 3), std::to_string(desktop.height / 2)}));
    EXPECT_EQ(VisiblePointerPixels(real), 0) << "a system pointer over the menu";
    ASSERT_TRUE(real.Xdotool({"key", "n"}));
    ASSERT_TRUE(real.Xdotool({"mousemove", std::to_string(left + 200 * scale), std::to_string(desktop.height / 2)}));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return showsAt(s, paddle, 200, 450, 16); }, 10s));
    EXPECT_EQ(VisiblePointerPixels(real), 0) << "a system pointer over the play field";
  }
}

// A window's inside and the frame its window manager gives it, as the
// display reports them.
struct Placed {
  int x = -1, y = -1, width = -1, height = -1;
  int left = 0, right = 0, top = 0, bottom = 0;
  bool Framed() const { return left != 0 || right != 0 || top != 0 || bottom != 0; }
  bool FrameWithin(int areaWidth, int areaHeight) const {
    return x - left >= 0 && y - top >= 0 && x + width + right <= areaWidth && y + height + bottom <= areaHeight;
  }
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << p.width << " x " << p.height << " at (" << p.x << ", " << p.y << "), frame " << p.left << " " << p.right
             << " " << p.top << " " << p.bottom;
}

Placed PlacedOf(RealGame& real, const std::string& id) {
  const std::string info = real.Query({"xwininfo", "-id", id});
  auto field = [&](const std::string& name) {
    const size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
  };
  Placed placed{field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
  const std::string extents = real.Query({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
  const size_t equals = extents.find(" = ");
  if (equals != std::string::npos) {
    char comma;
    std::istringstream(extents.substr(equals + 3)) >> placed.left >> comma >> placed.right >> comma >> placed.top >>
        comma >> placed.bottom;
  }
  return placed;
}

std::string GameWindowId(RealGame& real) {
  std::string id = real.Query({"xdotool", "search", "--name", "zorpa 1.0"});
  return id.substr(0, id.find('\n'));
}

// The window is looked up each time: opening the display may make it anew.
bool WaitForPlace(RealGame& real, const std::function<bool(const Placed&)>& holds, Placed* last) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    *last = PlacedOf(real, GameWindowId(real));
    if (holds(*last)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// AltEnterWindow: under a window manager the ordinary window and its frame fit
// the desktop's usable area, each time it opens, and back from it the game
// covers the whole desktop from its corner again.
TEST(RealDesktop, AltEnterWindowFitsItsFrameAndComesBackToTheCorner) {
  for (const Desktop desktop : {Desktop{1366, 768, true}, Desktop{1920, 1080, true}}) {
    SCOPED_TRACE(Describe(desktop));
    RealGame real(desktop.width, desktop.height);
    ASSERT_TRUE(real.StartWindowManager());
    Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    const auto coversTheDesktop = [&](const Placed& p) {
      return p.x == 0 && p.y == 0 && p.width == desktop.width && p.height == desktop.height && !p.Framed();
    };
    // The manager's panel-free desktop is usable whole.
    const auto fitsFramed = [&](const Placed& p) { return p.Framed() && p.FrameWithin(desktop.width, desktop.height); };
    // The title's bottom row, the last of the logo that the menu leaves
    // alone, where the frame covering the desktop puts it.
    const double scale = std::min(desktop.width / 640.0, desktop.height / 480.0);
    const double shown = scale >= 2 ? std::floor(scale) : scale;
    const int left = static_cast<int>((desktop.width - 640 * shown) / 2);
    const int top = static_cast<int>((desktop.height - 480 * shown) / 2);
    const auto showsTitle = [&](const Screenshot& s) {
      int matched = 0, compared = 0;
      for (int x = 1; x < 639; ++x) {
        const uint32_t colour = logo.At(x, 150);
        if (colour == 0 || logo.At(x - 1, 150) != colour || logo.At(x + 1, 150) != colour ||
            logo.At(x, 149) != colour || logo.At(x, 151) != colour)
          continue;
        ++compared;
        matched += s.Pixel(left + static_cast<int>((x + 0.5) * shown), top + static_cast<int>(150.5 * shown)) == colour;
      }
      return compared > 20 && matched == compared;
    };
    ASSERT_TRUE(real.WaitForScreen(showsTitle, 20s)) << "no menu";
    Placed placed;
    ASSERT_TRUE(WaitForPlace(real, coversTheDesktop, &placed)) << placed;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round + 1));
      ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
      EXPECT_TRUE(WaitForPlace(real, fitsFramed, &placed)) << placed;
      if (desktop.height >= 960 + placed.top + placed.bottom) {
        EXPECT_EQ(placed.width, 1280);
        EXPECT_EQ(placed.height, 960);
      } else {
        EXPECT_EQ(placed.height + placed.top + placed.bottom, desktop.height) << "not as large as fits: " << placed;
      }
      ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
      EXPECT_TRUE(WaitForPlace(real, coversTheDesktop, &placed)) << placed;
    }
    EXPECT_TRUE(real.WaitForScreen(showsTitle, 10s)) << "the title is not where the desktop's frame puts it";
  }
}

// AwayGivesWay: switched away from, the game covering the desktop steps aside
// and the other window shows; switched back, the game shows again.
TEST(RealDesktop, AwayGivesWayToTheOtherWindowAndComesBack) {
  RealGame real(640, 480);
  ASSERT_TRUE(real.StartWindowManager());
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  // Another program's window, of a colour the game never shows there.
  const uint32_t otherColour = 0x3A5F0B;
  ASSERT_TRUE(real.RunOnDisplay(
      {"sh", "-c", "xmessage -bg '#3a5f0b' -geometry 300x200+100+100 'another program' >/dev/null 2>&1 &"}, nullptr));
  const auto showsOther = [&](const Screenshot& s) { return s.Pixel(250, 200) == otherColour; };
  // A window manager just started on a busy machine was seen to take in its
  // first window only after more than 10 s.
  ASSERT_TRUE(real.WaitForScreen(showsOther, 30s)) << "the other window did not show";
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  const auto showsMenu = [&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); };
  ASSERT_TRUE(real.WaitForScreen(showsMenu, 20s)) << "no menu";
  // Alt+Tab goes from the window the manager has made active, so each press
  // waits until the manager has the window it is to switch from: on a busy
  // machine it may not have taken the game in yet. Alt is held until the
  // manager shows its list of windows: it takes the keyboard only once it
  // has seen Tab, and an Alt let go before that never ends its switch.
  const auto altTab = [&] {
    bool began = false;
    if (!real.Xdotool({"keydown", "alt"}) || !real.Xdotool({"keydown", "Tab"})) return false;
    for (auto end = std::chrono::steady_clock::now() + 30s; !began && std::chrono::steady_clock::now() < end;) {
      began = !real.Query({"xdotool", "search", "--onlyvisible", "--class", "OPENBOX_FOCUS_CYCLE_POPUP"}).empty();
      if (!began) std::this_thread::sleep_for(50ms);
    }
    const bool released = real.Xdotool({"keyup", "Tab"}) && real.Xdotool({"keyup", "alt"});
    EXPECT_TRUE(began) << "the window manager never began its switch";
    return began && released;
  };
  std::string active;
  const auto activeIs = [&](bool game, std::chrono::seconds deadline) {
    for (auto end = std::chrono::steady_clock::now() + deadline; std::chrono::steady_clock::now() < end;) {
      active = real.Query({"xdotool", "getactivewindow", "getwindowname"});
      if ((active == "zorpa 1.0\n") == game) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  // On a busy machine the manager now and then shows its list yet lets the
  // Tab through to the window that has the keyboard (the game's own event log
  // shows the Tab) and ends its switch on that same window. The game holds no
  // grab of its own, so nothing of it is at stake there; a player would press
  // again, and so does the test, a few times at most.
  const auto switchAway = [&](bool fromGame) {
    for (int press = 1; press <= 3; ++press) {
      if (!altTab()) return false;
      if (activeIs(!fromGame, 5s)) return true;
      std::printf("Alt+Tab press %d left the %s active; pressing again\n", press, fromGame ? "game" : "other window");
    }
    return false;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(activeIs(true, 30s)) << "the game is not the active window but " << active;
    ASSERT_TRUE(switchAway(true)) << "the game is still the active window";
    EXPECT_TRUE(real.WaitForScreen(showsOther, 10s)) << "the game still covers the window switched to";
    ASSERT_TRUE(switchAway(false)) << "the other window is still the active one: " << active;
    EXPECT_TRUE(real.WaitForScreen(showsMenu, 10s)) << "the game did not come back";
  }
}

// SharpFilteredPixels: at 1.6 screen pixels a frame pixel, every frame pixel
// of the title still shows its own colour somewhere in its place, however thin
// the line it belongs to; a filter from twice the size fades a line one pixel
// thin into two rows of mixed colour.
TEST(RealDesktop, SharpFilteredPixelsKeepEveryPixelsOwnColour) {
  RealGame real(1024, 768);
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  const double scale = 1.6;
  const auto everyPixelShows = [&](const Screenshot& s) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint32_t colour = logo.At(x, y);
        if (colour == 0) continue;  // the key: the backdrop shows there
        bool shown = false;
        for (int sy = static_cast<int>(std::ceil(y * scale)); sy < (y + 1) * scale && !shown; ++sy)
          for (int sx = static_cast<int>(std::ceil(x * scale)); sx < (x + 1) * scale && !shown; ++sx)
            shown = s.Pixel(sx, sy) == colour;
        if (!shown) return false;
      }
    return true;
  };
  ASSERT_TRUE(real.Start());
  ASSERT_TRUE(real.WaitForWindow(10s));
  EXPECT_TRUE(real.WaitForScreen(everyPixelShows, 20s)) << "a frame pixel's colour is lost in the filtering";
}

// The threads and libraries of a process, as /proc lists them.
std::string MappedFilesOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  return std::string(std::istreambuf_iterator<char>(maps), {});
}

// PresentForTheMachine: an X server without a GPU (Xvfb) offers only a
// software GL, so the game presents without it and never loads it; a renderer
// the player asks for is still the one used, pixels alike.
TEST(RealDesktop, PresentForTheMachineLeavesSoftwareGlOutUnlessAsked) {
  for (const char* asked : {"", "opengles2"}) {
    SCOPED_TRACE(*asked == '\0' ? "the game's own choice" : asked);
    RealGame real(1920, 1080);
    Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
    std::vector<std::string> environment;
    if (*asked != '\0') environment.push_back(std::string("SDL_RENDER_DRIVER=") + asked);
    ASSERT_TRUE(real.Start(environment));
    ASSERT_TRUE(real.WaitForWindow(10s));
    // The title in 2 x 2 squares, 320 pixels in and 60 down.
    ASSERT_TRUE(real.WaitForScreen(
        [&](const Screenshot& s) {
          for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
              if (logo.At(x, y) != 0 && (s.Pixel(320 + 2 * x, 60 + 2 * y) != logo.At(x, y) ||
                                         s.Pixel(321 + 2 * x, 61 + 2 * y) != logo.At(x, y)))
                return false;
          return true;
        },
        20s))
        << "no menu";
    const std::string mapped = MappedFilesOf(real.pid());
    const bool glLoaded = mapped.find("_dri.so") != std::string::npos || mapped.find("libGLX") != std::string::npos;
    EXPECT_EQ(glLoaded, *asked != '\0');
  }
}

}  // namespace
