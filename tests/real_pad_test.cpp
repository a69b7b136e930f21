// A whole game with a pad alone, on the real SDL host in a real (virtual) X
// display: the pad is one SDL makes inside the game's process, plugged in and
// out while the game runs, and the screen is read back as a player sees it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

class RealPad : public ::testing::Test {
 protected:
  std::string Gfx(const char* name) { return real.folder() + "/gfx/" + name; }
  bool ShowsMenu(const Screenshot& shot) { return Shows(shot, logo, 0, 0, true, 0, 200); }
  bool ShowsPaddleAt(const Screenshot& shot, int x) { return Shows(shot, paddle, x, 450, false); }
  // One line of the pad's script, which the game's process follows at once.
  void Pad(const std::string& line) { std::ofstream(script_, std::ios::binary | std::ios::app) << line << '\n'; }
  // A press of a few frames, then as long let go.
  void Press(const std::string& button) {
    Pad("hold " + button);
    std::this_thread::sleep_for(150ms);
    Pad("let-go " + button);
    std::this_thread::sleep_for(150ms);
  }
  bool WaitFor(const std::function<bool(const Screenshot&)>& holds) { return real.WaitForScreen(holds, 10s); }
  std::string Table() {
    std::ifstream in(real.folder() + "/maps/scores.file", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  RealGame real;
  std::string script_ = real.folder() + "/pad.script";
  Picture logo{Gfx("zorpa.bmp"), 640, 480};
  Picture letters{Gfx("letters.bmp"), 752, 80};
  Picture paddle{Gfx("paddle.bmp"), 64, 16};
};

TEST_F(RealPad, AWholeGameWithAPadPluggedInWhileTheGameRuns) {
  {
    std::ofstream table(real.folder() + "/maps/scores.file", std::ios::binary);
    for (int i = 0; i < 10; ++i) table << "low -" << (900000 + i) << "\r\n";
    table << "\xA9\r\n";
  }
  std::ofstream(script_, std::ios::binary).flush();
  ASSERT_TRUE(real.Start({"ZORPA_PAD_SCRIPT=" + script_}, ZORPA_VIRTUAL_PAD_GAME));
  ASSERT_TRUE(real.WaitForWindow(10s));
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsMenu(s); })) << "no menu";

  // Plugged in on the menu: A starts a game, and let go it stands the paddle centred.
  Pad("attach");
  Press("a");
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsPaddleAt(s, 288); })) << "no game by A";
  // The stick pushed left takes the paddle to the wall, as the arrow key would.
  Pad("stick -32767 0");
  EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsPaddleAt(s, 0); })) << "the stick moves nothing";
  Pad("stick 0 0");
  // Pulled out and plugged in again, it plays on.
  Pad("detach");
  Pad("attach");
  Pad("hold right");
  EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsPaddleAt(s, 576); })) << "no d-pad after a new plug";
  Pad("let-go right");

  // Nobody plays: every ball is lost. A ball the resting paddle sends straight
  // up comes back to it for ever, so the paddle wanders now and then.
  bool asked = false;
  for (int wait = 0; wait < 22 && !asked; ++wait) {
    if (wait >= 6) {
      Pad(wait % 2 ? "hold left" : "hold right");
      std::this_thread::sleep_for(300ms);
      Pad(wait % 2 ? "let-go left" : "let-go right");
    }
    asked = WaitFor([&](const Screenshot& s) { return ShowsText(s, letters, "ENTER NAME:", 276, 140); });
  }
  ASSERT_TRUE(asked) << "no name entry";

  // Up twice picks B; Start ends the name.
  Press("up");
  Press("up");
  Press("start");
  std::string table;
  for (int i = 0; i < 100 && table.rfind("B ", 0) != 0; ++i) {
    std::this_thread::sleep_for(50ms);
    table = Table();
  }
  EXPECT_EQ(table.rfind("B ", 0), 0u) << table;

  // A goes on to the menu; Y shows the table; A goes back; Back quits.
  Press("a");
  EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsMenu(s); })) << "no menu after the game";
  Press("y");
  EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsText(s, letters, "PLAYER", 200, 100); })) << "no table";
  Press("a");
  EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsMenu(s); })) << "no menu after the table";
  Press("back");
  int status = -1;
  EXPECT_TRUE(real.WaitForExit(10s, &status));
}

}  // namespace
