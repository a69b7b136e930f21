// Runs the real zorpa binary in a private Xvfb and acts on it with xdotool, as
// a player would. Every wait has a deadline, so a slow machine only waits
// longer, and a hung game fails the test instead of stalling it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  uint32_t Pixel(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

class RealGame {
 public:
  // Copies the prepared run folder into a scratch folder, so the player's own
  // score table is never touched, and starts Xvfb at the given screen size
  // and depth, with any further options of the server's.
  explicit RealGame(int screenWidth = 640, int screenHeight = 480, int depth = 24,
                    const std::vector<std::string>& serverOptions = {});
  ~RealGame();

  const std::string& folder() const { return folder_; }
  // Starts this build's game, or the given binary (a benchmark compares builds).
  bool Start(const std::vector<std::string>& extraEnvironment = {}, const std::string& binary = {});
  // Starts another command on this display instead, in the given folder:
  // the installed game's launcher. NAME=VALUE entries set variables, a bare
  // NAME removes one.
  bool StartCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::string& cwd);
  pid_t pid() const { return game_; }
  // The private X server's process.
  pid_t serverPid() const { return xvfb_; }
  // Runs a window manager (openbox, as it comes) on this display and waits
  // until it manages the windows; without it the display is a bare X server.
  bool StartWindowManager(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  bool WaitForWindow(std::chrono::milliseconds deadline);
  // Polls until the predicate holds on a screenshot, or the deadline passes.
  bool WaitForScreen(const std::function<bool(const Screenshot&)>& holds, std::chrono::milliseconds deadline,
                     Screenshot* last = nullptr);
  bool WaitForExit(std::chrono::milliseconds deadline, int* status = nullptr);
  bool Running();
  // A probe (xdotool, xprop, import) not done by then is stuck, not slow.
  static constexpr std::chrono::milliseconds kProbeDeadline = std::chrono::seconds(20);
  // Any command on this display, to its end; true when it succeeds. One still
  // running at the deadline is killed and counts as failed.
  bool RunOnDisplay(const std::vector<std::string>& argv, std::string* output,
                    std::chrono::milliseconds deadline = kProbeDeadline);
  // xdotool with the given arguments on this display; true on success.
  bool Xdotool(const std::vector<std::string>& arguments);
  bool Shoot(Screenshot* shot);
  // Gives the screen a new size through RandR, as a nested server does when
  // its window is resized; later screenshots are of the new size. True once
  // the server reports it.
  bool ResizeScreen(int width, int height);
  // Sends the window what a desktop's close button sends.
  bool CloseWindow();
  std::string WindowName();
  // The names of every top-level window, one a line (xwininfo reads UTF-8 names).
  std::string WindowNames();
  // Runs an X tool (xprop, xwininfo, ...) on this display and gives its output.
  std::string Query(const std::vector<std::string>& argv);

 private:
  int display_ = -1;
  int width_, height_;
  pid_t xvfb_ = -1;
  pid_t game_ = -1;
  pid_t windowManager_ = -1;
  ScratchFolder scratch_{"real"};
  std::string folder_ = scratch_.path().string();
};
