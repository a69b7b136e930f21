// The table of host cases on the SDL host: the real game in a private Xvfb,
// driven with xdotool as a player would, read back from screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host_cases.h"
#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

// Every row on a 640 x 480 screen, except the pointer's and Alt+Enter's,
// which show the frame at twice its size.
class RealSdlHostCases : public ::testing::TestWithParam<HostCase> {
 protected:
  static int Factor() {
    return GetParam().name == "PointerOnThePicture" || GetParam().name == "AltEnterThereAndBack" ? 2 : 1;
  }

  // The screen read back at the frame's own size.
  static Screenshot AtFrameSize(const Screenshot& shot) {
    const int factor = Factor();
    if (factor == 1) return shot;
    Screenshot frame;
    frame.width = shot.width / factor;
    frame.height = shot.height / factor;
    frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x)
        for (int c = 0; c < 3; ++c)
          frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3 + c] =
              shot.rgb[(static_cast<size_t>(y) * factor * shot.width + x * factor) * 3 + c];
    return frame;
  }
  bool WaitForFrame(const std::function<bool(const Screenshot&)>& holds, std::chrono::milliseconds deadline) {
    return real.WaitForScreen([&](const Screenshot& s) { return holds(AtFrameSize(s)); }, deadline);
  }
  bool ShowsMenu(const Screenshot& frame) { return Shows(frame, logo, 0, 0, true, 0, 200); }
  bool ShowsPaddleAt(const Screenshot& frame, int x) { return Shows(frame, paddle, x, 450, false); }
  // The pointer over a point of the frame, in screen pixels.
  bool PointAt(int x, int y) {
    return real.Xdotool({"mousemove", std::to_string(x * Factor()), std::to_string(y * Factor())});
  }
  void StartAndWaitForMenu() {
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu";
  }
  void StartInPlay(int x) {
    StartAndWaitForMenu();
    ASSERT_TRUE(PointAt(x, 300));
    ASSERT_TRUE(real.Xdotool({"key", "n"}));
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsPaddleAt(s, x); }, 10s)) << "no play";
  }
  // The paddle goes to the pointer and stays there.
  void ExpectPaddleFollows(int x) {
    ASSERT_TRUE(PointAt(x, 300));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsPaddleAt(s, x); }, 10s))
        << "paddle not under the pointer at x " << x;
    std::this_thread::sleep_for(1s);
    Screenshot shot;
    ASSERT_TRUE(real.Shoot(&shot));
    EXPECT_TRUE(ShowsPaddleAt(AtFrameSize(shot), x)) << "the paddle moved off the pointer at x " << x;
  }
  void ExpectQuitsWithStatusZero() {
    int status = -1;
    ASSERT_TRUE(real.WaitForExit(10s, &status)) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  bool BoxShown() { return real.Query({"xwininfo", "-root", "-tree"}).find("\"Error\":") != std::string::npos; }

  std::string Gfx(const char* name) { return real.folder() + "/gfx/" + name; }
  RealGame real{640 * Factor(), 480 * Factor()};
  Picture logo{Gfx("zorpa.bmp"), 640, 480};
  Picture paddle{Gfx("paddle.bmp"), 64, 16};
  Picture ball{Gfx("ball.bmp"), 8, 8};

 public:
  void KeyboardLostReleasesKeys() {
    ASSERT_TRUE(real.StartWindowManager());
    ASSERT_TRUE(real.RunOnDisplay(
        {"sh", "-c", "xmessage -geometry 300x200+100+100 'another program' >/dev/null 2>&1 &"}, nullptr));
    StartInPlay(500);
    // Left goes down in the game and up while another window has the keyboard.
    ASSERT_TRUE(real.Xdotool({"keydown", "Left"}));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(real.Xdotool({"key", "alt+Tab"}));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(real.Xdotool({"keyup", "Left"}));
    ASSERT_TRUE(real.Xdotool({"key", "alt+Tab"}));
    ExpectPaddleFollows(400);
    ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
    ExpectQuitsWithStatusZero();
  }
  void ShortTapCounts() {
    StartAndWaitForMenu();
    // xdotool lets the key go well within a frame.
    ASSERT_TRUE(real.Xdotool({"key", "h"}));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s)) << "no help";
  }
  void KeysByTheirLabels() {
    // A French keyboard: xdotool presses the key that shows each letter,
    // A where a US keyboard has Q and Q where it has A.
    ASSERT_TRUE(real.RunOnDisplay({"setxkbmap", "fr"}, nullptr));
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"key", "a"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(real.Running()) << "the key labelled A quit";
    ASSERT_TRUE(real.Xdotool({"key", "q"}));
    ExpectQuitsWithStatusZero();
  }
  void PointerOnThePicture() {
    // The frame at twice its size: the paddle under each point of it.
    StartInPlay(300);
    for (int x : {100, 420}) ExpectPaddleFollows(x);
  }
  void BoxHoldsPlay() {
    // One effect missing: start-up says so in its box and goes on after it.
    std::filesystem::remove(real.folder() + "/sounds/hit.wav");
    ASSERT_TRUE(real.Start());
    bool shown = false;
    for (auto end = std::chrono::steady_clock::now() + 15s; !shown && std::chrono::steady_clock::now() < end;) {
      shown = BoxShown();
      if (!shown) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown) << "no box";
    // Start-up's seconds pass behind the box, and still no menu.
    std::this_thread::sleep_for(4s);
    Screenshot shot;
    ASSERT_TRUE(real.Shoot(&shot));
    EXPECT_FALSE(ShowsMenu(shot)) << "the game went on behind its box";
    ASSERT_TRUE(real.Xdotool({"key", "Return"}));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu after the box";
  }
  void AwayPausesPlay() {
    // Each frame's time on the screen, noted by the trace preloaded into the game.
    const std::string trace = real.folder() + "/frames.trace";
    ASSERT_TRUE(real.Start({"LD_PRELOAD=" ZORPA_FRAME_TRACE_LIBRARY, "ZORPA_FRAME_TRACE=" + trace}));
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu";
    std::string window;
    ASSERT_TRUE(real.RunOnDisplay({"xdotool", "search", "--name", "zorpa 1.0"}, &window));
    window = window.substr(0, window.find('\n'));
    const auto hidden = std::chrono::steady_clock::now();
    ASSERT_TRUE(real.Xdotool({"windowunmap", "--sync", window}));
    std::this_thread::sleep_for(2s);
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(real.Xdotool({"windowmap", "--sync", window}));
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 10s)) << "the game did not come back";
    std::this_thread::sleep_for(1s);
    // Mapped again on a bare X server, the window has no keyboard: it is closed.
    ASSERT_TRUE(real.CloseWindow());
    ASSERT_TRUE(real.WaitForExit(10s));
    auto at = [](std::chrono::steady_clock::time_point t) {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    std::ifstream in(trace);
    std::vector<long long> after;
    int late = 0;
    for (long long frame = 0; in >> frame;) {
      if (frame > at(hidden + 200ms) && frame < at(shown)) ++late;
      if (frame > at(shown)) after.push_back(frame);
    }
    EXPECT_EQ(late, 0) << "frames were made while the window was away";
    ASSERT_GT(after.size(), 10u) << "no frames once the window was back";
    // No burst to make up for the time away: the first frames back come at
    // the game's pace (one every 21 ms). A late frame may be followed at once
    // by the next, so the pace is read over 25.
    const size_t counted = std::min<size_t>(after.size(), 25);
    const double spanMs = (after[counted - 1] - after[0]) / 1e6;
    EXPECT_GE(spanMs, 15.0 * (counted - 1)) << "the first frames back came in a burst";
  }
  void AltEnterThereAndBack() {
    // Twice the frame's size is the whole screen: the ordinary window has
    // the same place, and says so in wanting a frame.
    ASSERT_TRUE(real.Start());
    ASSERT_TRUE(real.WaitForWindow(10s));
    // The hints' name made known to the server, as a window manager would, so
    // the window's are set.
    real.Query({"xprop", "-root", "-f", "_MOTIF_WM_HINTS", "32c", "-set", "_MOTIF_WM_HINTS", "0"});
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 20s)) << "no menu";
    std::string id = real.Query({"xdotool", "search", "--onlyvisible", "--name", "zorpa 1.0"});
    id = id.substr(0, id.find('\n'));
    auto decorated = [&] {
      // The third of the Motif hints' five numbers: whether the window wants a frame.
      const std::string hints = real.Query({"xprop", "-id", id, "_MOTIF_WM_HINTS"});
      size_t third = hints.find(" = ");
      for (int comma = 0; comma < 2 && third != std::string::npos; ++comma) third = hints.find(", ", third + 1);
      return third != std::string::npos && hints.compare(third + 2, 3, "0x1") == 0;
    };
    auto waitFor = [&](bool wanted) {
      for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
        if (decorated() == wanted) return true;
        std::this_thread::sleep_for(50ms);
      }
      return false;
    };
    for (bool windowed : {true, false}) {
      ASSERT_TRUE(real.Xdotool({"key", "alt+Return"}));
      EXPECT_TRUE(waitFor(windowed)) << (windowed ? "no ordinary window" : "the screen is not covered again") << ": "
                                     << real.Query({"xprop", "-id", id, "_MOTIF_WM_HINTS"}) << " of " << id;
      // The combination reaches no screen: the menu stays.
      EXPECT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsMenu(s); }, 10s));
    }
    ASSERT_TRUE(real.Running());
  }
  void QuitValueIsExitStatus() {
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
    ExpectQuitsWithStatusZero();
  }
  void FrameShownIsTheCoresFrame() {
    StartAndWaitForMenu();
    ASSERT_TRUE(real.Xdotool({"key", "h"}));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& s) { return ShowsHelpBalls(s, ball); }, 10s))
        << "the help page's balls are not the frame's, pixel for pixel";
  }
};

TEST_P(RealSdlHostCases, Holds) {
  using F = RealSdlHostCases;
  PoseHostCase<F>(this, GetParam(),
                  {
                      {"KeyboardLostReleasesKeys", &F::KeyboardLostReleasesKeys},
                      {"ShortTapCounts", &F::ShortTapCounts},
                      {"KeysByTheirLabels", &F::KeysByTheirLabels},
                      {"PointerOnThePicture", &F::PointerOnThePicture},
                      {"BoxHoldsPlay", &F::BoxHoldsPlay},
                      {"QuitValueIsExitStatus", &F::QuitValueIsExitStatus},
                      {"FrameShownIsTheCoresFrame", &F::FrameShownIsTheCoresFrame},
                      {"AwayPausesPlay", &F::AwayPausesPlay},
                      {"AltEnterThereAndBack", &F::AltEnterThereAndBack},
                  },
                  {
                      {"ShiftAsTyped",
                       "typing a name needs a whole game to its end: RealDisplay.ShiftAsTypedKeepsAFastNamesCase "
                       "plays one and types a name fast with Shift"},
                      {"UnableToSaveIsTold",
                       "a save comes only at the end of a whole game, which nobody playing takes from 25 s to "
                       "minutes under load; the rewrite and its box are the game's own, the same on every host "
                       "with files, and the game-over suite fails each way of saving"},
                  });
}

// Named as the other real-window tests are, which the sanitizer build leaves out.
INSTANTIATE_TEST_SUITE_P(Real, RealSdlHostCases, ::testing::ValuesIn(HostCases()), HostCaseName);

}  // namespace
