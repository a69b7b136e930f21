// One long session of the real game, built with AddressSanitizer and
// UndefinedBehaviorSanitizer, in a real (virtual) window: menu, help, the
// table, a whole game lost to name entry, a name saved, and the quit. Any sanitizer report ends the game with its
// status, so the session passes only when the game ends cleanly with nothing reported. Built in the sanitizer build
// alone, where ZORPA_BINARY is the sanitized game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/real_screen.h"

using namespace std::chrono_literals;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SanitizedSession, LongRealWindowSessionEndsCleanly) {
  RealGame real;
  const std::string run = real.folder();
  {
    // A table any finished game beats, so a name is asked for and saved.
    std::ofstream out(run + "/maps/scores.file", std::ios::binary);
    for (int i = 0; i < 10; ++i) out << "low -" << (900000 + i) << "\r\n";
    out << "\xA9\r\n";
  }
  Picture logo(run + "/gfx/zorpa.bmp", 640, 480);
  Picture letters(run + "/gfx/letters.bmp", 752, 80);
  auto menu = [&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); };
  const std::string said = run + "/said.txt";
  // The software renderer: SDL unloads a GL driver at exit, and LeakSanitizer
  // then reads what the driver still held as leaked, with no library name left
  // to tell it apart from the game's own.
  ASSERT_TRUE(real.StartCommand(
      {"sh", "-c", "exec \"$0\" 2>\"$1\"", ZORPA_BINARY, said},
      {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0", "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1",
       "LSAN_OPTIONS=print_suppressions=0:suppressions=" ZORPA_LSAN_SUPPRESSIONS,
       "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"},
      run));
  ASSERT_TRUE(real.WaitForWindow(30s));
  ASSERT_TRUE(real.WaitForScreen(menu, 60s)) << ReadAll(said);

  ASSERT_TRUE(real.Xdotool({"key", "h"}));
  ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return !menu(s); }, 20s));
  ASSERT_TRUE(real.Xdotool({"key", "space"}));
  ASSERT_TRUE(real.WaitForScreen(menu, 20s));
  ASSERT_TRUE(real.Xdotool({"key", "s"}));
  ASSERT_TRUE(
      real.WaitForScreen([&](const Screenshot& s) { return ShowsText(s, letters, "HIGH SCORES", 276, 25); }, 20s));
  ASSERT_TRUE(real.Xdotool({"key", "space"}));
  ASSERT_TRUE(real.WaitForScreen(menu, 20s));

  ASSERT_TRUE(LoseAGameToNameEntry(real, letters)) << "no name entry";
  ASSERT_TRUE(real.Xdotool({"type", "--delay", "80", "asan"}));
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  std::string table;
  for (int i = 0; i < 400 && table.rfind("asan ", 0) != 0; ++i) {
    std::this_thread::sleep_for(50ms);
    table = ReadAll(run + "/maps/scores.file");
  }
  EXPECT_EQ(table.rfind("asan ", 0), 0u) << table;
  // The table follows, left by its prompt.
  ASSERT_TRUE(real.Xdotool({"mousemove", "300", "405"}));
  ASSERT_TRUE(real.Xdotool({"click", "1"}));
  ASSERT_TRUE(real.WaitForScreen(menu, 20s));

  ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
  int status = -1;
  ASSERT_TRUE(real.WaitForExit(60s, &status)) << "the game did not end";
  const std::string report = ReadAll(said);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << report;
  EXPECT_EQ(report, "");
}

}  // namespace
