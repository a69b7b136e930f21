#include "tests/real_game.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// What the commands started here write to their error output, kept in a file
// of no name and shown in the test's output as each RealGame goes. A command
// that outlives the test (a Wine program's helper, say) then holds this file
// open, not the test's output, which ctest waits on until its time runs out.
int CommandsLog() {
  static const int log = open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC,
                              0600);
  return log;
}

void ShowCommandsLog() {
  static off_t shown = 0;  // the commands share the file's own offset
  const int log = CommandsLog();
  if (log < 0) return;
  std::fflush(stdout);
  char buffer[65536];
  for (ssize_t n; (n = pread(log, buffer, sizeof buffer, shown)) > 0; shown += n)
    if (write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != n) return;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const std::string& cwd,
            int stdoutFd = -1) {
  const int log = CommandsLog();
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
    if (log >= 0) dup2(log, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) {
      if (e.find('=') == std::string::npos) unsetenv(e.c_str());
      else putenv(const_cast<char*>(e.c_str()));
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Runs a command to its end and gives its standard output. One that has not
// ended by the deadline is stuck, not slow: it is killed, says so and counts
// as failed, so the caller's own deadline and retries decide the test instead
// of a hang. Its output can close before it ends (handed to a program that
// closed it), so the deadline holds for its end too.
bool Capture(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* out,
             std::chrono::milliseconds deadline) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t pid = Spawn(argv, environment, "", fds[1]);
  close(fds[1]);
  std::string text;
  char buffer[65536];
  const auto end = Clock::now() + deadline;
  bool stuck = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd readable{fds[0], POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) == 0) {
      stuck = true;
      break;
    }
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  for (pid_t done = 0; !stuck && done != pid;) {
    done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno != EINTR) break;
    if (done == 0 && Clock::now() >= end) stuck = true;
    if (done == 0 && !stuck) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (stuck) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::printf("%s had not ended after %lld ms and was killed\n", argv[0].c_str(),
                static_cast<long long>(deadline.count()));
    std::fflush(stdout);
    return false;
  }
  if (out != nullptr) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Stop(pid_t& pid) {
  // A pid of -1 or 0 would make kill signal a whole set of processes, so this guard is what allows
  // repeated calls.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

RealGame::RealGame(int screenWidth, int screenHeight, int depth, const std::vector<std::string>& serverOptions)
    : width_(screenWidth), height_(screenHeight) {
  scratch_.CopyOf(ZORPA_RUN_DIR);
  // Xvfb picks a free display itself and tells us which through the pipe.
  // -noreset: by default the server resets whenever its last client leaves, and
  // a game connecting during that reset (just after a probe such as xdotool
  // left) cannot open the display at all.
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> server = {
      "Xvfb",      "-displayfd", std::to_string(fds[1]),
      "-screen",   "0",          std::to_string(width_) + "x" + std::to_string(height_) + "x" + std::to_string(depth),
      "-nolisten", "tcp",        "-noreset"};
  server.insert(server.end(), serverOptions.begin(), serverOptions.end());
  xvfb_ = Spawn(server, {}, "");
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = std::atoi(number.c_str());
}

RealGame::~RealGame() {
  Stop(game_);
  Stop(windowManager_);
  Stop(xvfb_);
  ShowCommandsLog();
}

bool RealGame::Start(const std::vector<std::string>& extraEnvironment, const std::string& binary) {
  return StartCommand({binary.empty() ? std::string(ZORPA_BINARY) : binary}, extraEnvironment, folder_);
}

bool RealGame::StartCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                            const std::string& cwd) {
  if (display_ < 0) return false;
  std::vector<std::string> environment = {"DISPLAY=:" + std::to_string(display_), "SDL_AUDIODRIVER=dummy"};
  // Added after the defaults, so a caller can replace the dummy audio driver or remove it with a
  // bare name.
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  game_ = Spawn(argv, environment, cwd);
  return game_ > 0;
}

bool RealGame::StartWindowManager(std::chrono::milliseconds deadline) {
  if (display_ < 0) return false;
  // Its own empty settings folders, so a maintainer's own settings never
  // change what the tests see.
  const std::string settings = folder_ + "/.window-manager";
  windowManager_ = Spawn({"openbox", "--sm-disable"},
                         {"DISPLAY=:" + std::to_string(display_), "XDG_CONFIG_HOME=" + settings,
                          "XDG_CACHE_HOME=" + settings, "XDG_DATA_HOME=" + settings},
                         "");
  if (windowManager_ <= 0) return false;
  // A manager announces itself on the root window once it has taken the screen.
  auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    if (Query({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool RealGame::RunOnDisplay(const std::vector<std::string>& argv, std::string* output,
                            std::chrono::milliseconds deadline) {
  return Capture(argv, {"DISPLAY=:" + std::to_string(display_)}, output, deadline);
}

bool RealGame::Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Capture(argv, {"DISPLAY=:" + std::to_string(display_)}, nullptr, kProbeDeadline);
}

bool RealGame::CloseWindow() {
  return Capture({ZORPA_CLOSE_WINDOW, "zorpa 1.0"}, {"DISPLAY=:" + std::to_string(display_)}, nullptr, kProbeDeadline);
}

std::string RealGame::WindowNames() { return Query({"xwininfo", "-root", "-children"}); }

std::string RealGame::Query(const std::vector<std::string>& argv) {
  std::string out;
  Capture(argv, {"DISPLAY=:" + std::to_string(display_)}, &out, kProbeDeadline);
  return out;
}

std::string RealGame::WindowName() {
  std::string out = Query({"xdotool", "search", "--name", "zorpa", "getwindowname"});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

namespace {

// A wait that ran out says, in the test's own output, how long it looked and
// how often: on a starved machine a few looks in the whole time.
void SayDeadlinePassed(const char* what, std::chrono::milliseconds deadline, Clock::time_point begun, int looks,
                       int failedLooks = 0) {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun);
  std::printf("%s: the deadline of %lld ms passed (waited %lld ms, looked %d times%s)\n", what,
              static_cast<long long>(deadline.count()), static_cast<long long>(waited.count()), looks,
              failedLooks > 0 ? (", " + std::to_string(failedLooks) + " of them failed").c_str() : "");
  std::fflush(stdout);
}

}  // namespace

bool RealGame::WaitForWindow(std::chrono::milliseconds deadline) {
  const auto begun = Clock::now();
  int looks = 0;
  while (Clock::now() < begun + deadline) {
    ++looks;
    if (!WindowName().empty()) return true;
    if (!Running()) {
      std::printf("WaitForWindow: the game ended before it showed a window\n");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SayDeadlinePassed("WaitForWindow: no game window", deadline, begun, looks);
  return false;
}

bool RealGame::Shoot(Screenshot* shot) {
  std::string out;
  if (!Capture({"import", "-window", "root", "-depth", "8", "rgb:-"}, {"DISPLAY=:" + std::to_string(display_)}, &out,
               kProbeDeadline))
    return false;
  if (out.size() != static_cast<size_t>(width_) * height_ * 3) return false;
  shot->width = width_;
  shot->height = height_;
  shot->rgb.assign(out.begin(), out.end());
  return true;
}

bool RealGame::ResizeScreen(int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height), name = w + "x" + h;
  // Xvfb's one output ("screen") takes any mode it is given; one of the size
  // the server started at is there already (the new one is then refused).
  RunOnDisplay({"xrandr", "--newmode", name, "60", w, std::to_string(width + 1), std::to_string(width + 2),
                std::to_string(width + 3), h, std::to_string(height + 1), std::to_string(height + 2),
                std::to_string(height + 3)},
               nullptr);
  RunOnDisplay({"xrandr", "--addmode", "screen", name}, nullptr);
  if (!RunOnDisplay({"xrandr", "--output", "screen", "--mode", name}, nullptr)) return false;
  if (Query({"xdpyinfo"}).find("dimensions:    " + name + " pixels") == std::string::npos) return false;
  width_ = width;
  height_ = height;
  return true;
}

bool RealGame::WaitForScreen(const std::function<bool(const Screenshot&)>& holds, std::chrono::milliseconds deadline,
                             Screenshot* last) {
  const auto begun = Clock::now();
  Screenshot shot;
  int looks = 0, failedLooks = 0;
  while (Clock::now() < begun + deadline) {
    ++looks;
    if (Shoot(&shot)) {
      if (last != nullptr) *last = shot;
      if (holds(shot)) return true;
    } else {
      ++failedLooks;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SayDeadlinePassed("WaitForScreen: no screen as expected", deadline, begun, looks, failedLooks);
  return false;
}

bool RealGame::Running() {
  if (game_ <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the game is alive; once it has ended, this call reaps it and discards
  // the status.
  pid_t done = waitpid(game_, &status, WNOHANG);
  if (done == game_) {
    game_ = -1;
    return false;
  }
  return true;
}

bool RealGame::WaitForExit(std::chrono::milliseconds deadline, int* status) {
  const auto begun = Clock::now();
  int looks = 0;
  while (Clock::now() < begun + deadline) {
    ++looks;
    int s = 0;
    if (game_ > 0 && waitpid(game_, &s, WNOHANG) == game_) {
      game_ = -1;
      if (status != nullptr) *status = s;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  SayDeadlinePassed("WaitForExit: the game still runs", deadline, begun, looks);
  return false;
}
