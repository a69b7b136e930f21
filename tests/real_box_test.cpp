// BoxHandsTheKeyboardBack, QuietLibraries: the error box of the real game
// over many starts, on a bare X server and under a window manager. It always
// appears with the keyboard, and once it is dismissed the game goes on by
// itself, with not a word on the terminal from the libraries below it.
// Nothing here hands the keyboard on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

// A box that fails one start in ten or fewer is caught here almost always.
constexpr int kStarts = 30;
constexpr int kStartsAtOnce = 6;

enum class Outcome { NoWindowManager, NoBox, BoxKeptTheKeyboard, NoMenuAfterTheBox, NoQuit, Printed, WentOn };

const char* Describe(Outcome outcome) {
  switch (outcome) {
    case Outcome::NoWindowManager: return "the window manager did not start";
    case Outcome::NoBox: return "no box appeared";
    case Outcome::BoxKeptTheKeyboard: return "Return did not dismiss the box";
    case Outcome::NoMenuAfterTheBox: return "no menu after the box";
    case Outcome::NoQuit: return "Escape did not end the game";
    case Outcome::Printed: return "something else reached the terminal";
    case Outcome::WentOn: return "went on";
  }
  return "";
}

// Anywhere in the tree: a window manager puts the box in a frame of its own.
bool BoxShown(RealGame& real) {
  return real.Query({"xwininfo", "-root", "-tree"}).find("\"Error\":") != std::string::npos;
}

// One start with no sound device, so start-up shows its box; Return goes to
// whatever window has the keyboard, as the player's key would.
Outcome StartWithoutSound(bool windowManager) {
  RealGame real;
  if (windowManager && !real.StartWindowManager(10s)) return Outcome::NoWindowManager;
  Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  // As on a machine without a sound card: the sound library finds no device.
  const std::string said = real.folder() + "/said.txt";
  if (!real.StartCommand({"sh", "-c", "exec \"$0\" 2>\"$1\"", ZORPA_BINARY, said},
                         {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=/dev/null"}, real.folder()))
    return Outcome::NoBox;
  bool shown = false;
  for (auto end = std::chrono::steady_clock::now() + 15s; !shown && std::chrono::steady_clock::now() < end;) {
    shown = BoxShown(real);
    if (!shown) std::this_thread::sleep_for(50ms);
  }
  if (!shown) return Outcome::NoBox;
  // As long as a player takes to see it.
  std::this_thread::sleep_for(300ms);
  real.Xdotool({"key", "Return"});
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = !BoxShown(real);
    if (!gone) std::this_thread::sleep_for(50ms);
  }
  if (!gone) return Outcome::BoxKeptTheKeyboard;
  // The title picture where the box stood: the game draws frames again, which
  // it does only once it has the keyboard back.
  if (!real.WaitForScreen([&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); }, 20s))
    return Outcome::NoMenuAfterTheBox;
  real.Xdotool({"key", "Escape"});
  int status = -1;
  if (!real.WaitForExit(10s, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Outcome::NoQuit;
  // The box said it all; the libraries under the game print nothing of their own.
  if (std::filesystem::file_size(said) != 0) return Outcome::Printed;
  return Outcome::WentOn;
}

class RealErrorBox : public ::testing::TestWithParam<bool> {};

TEST_P(RealErrorBox, BoxHandsTheKeyboardBackAndQuietLibrariesSayNothing) {
  const bool windowManager = GetParam();
  std::vector<Outcome> outcomes(kStarts, Outcome::NoBox);
  std::atomic<int> next{0};
  std::vector<std::thread> runners;
  for (int r = 0; r < kStartsAtOnce; ++r) {
    runners.emplace_back([&] {
      for (int start; (start = next++) < kStarts;) outcomes[start] = StartWithoutSound(windowManager);
    });
  }
  for (std::thread& runner : runners) runner.join();
  int wentOn = 0;
  for (int start = 0; start < kStarts; ++start) {
    if (outcomes[start] == Outcome::WentOn) ++wentOn;
    else ADD_FAILURE() << "start " << start << ": " << Describe(outcomes[start]);
  }
  EXPECT_EQ(wentOn, kStarts);
}

INSTANTIATE_TEST_SUITE_P(Real, RealErrorBox, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderAWindowManager" : "OnABareXServer";
                         });

}  // namespace
