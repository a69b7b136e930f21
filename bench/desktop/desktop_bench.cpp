// The real game on a desktop: runs zorpa in a private Xvfb at 640 x 480 and
// 1920 x 1080, a few seconds on the menu and a few in play, and reports the
// main thread's share of a core (from /proc) and how evenly frames follow each
// other (from the frame trace library preloaded into it). Several builds given
// on the command line as NAME=BINARY are measured in the same run, so their
// figures compare on this shared, noisy machine.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/real_game.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kMeasured = std::chrono::seconds(5);
constexpr auto kSettle = milliseconds(1000);
constexpr double kFrameIntervalLowMs = 20.0;
constexpr double kFrameIntervalHighMs = 22.0;

struct Build {
  std::string name;
  std::string binary;
};

struct Desktop {
  int width;
  int height;
};

// What one screen cost over one measured stretch.
struct Stretch {
  const char* screen;
  double mainThreadShare = 0;  // of one core
  double processShare = 0;     // every thread, renderer helpers included
  int64_t from = 0, to = 0;    // steady clock, nanoseconds
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// User plus system time in seconds from a /proc stat file.
double CpuSeconds(const std::string& statPath) {
  std::ifstream file(statPath);
  std::string line;
  std::getline(file, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  uint64_t utime = 0, stime = 0;
  // After the name: state is field 3, utime 14 and stime 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Stretch Measure(const char* screen, pid_t pid) {
  std::string process = "/proc/" + std::to_string(pid) + "/stat";
  std::string thread = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
  Stretch stretch{screen};
  double thread0 = CpuSeconds(thread), process0 = CpuSeconds(process);
  stretch.from = NowNs();
  std::this_thread::sleep_for(kMeasured);
  stretch.to = NowNs();
  double wall = static_cast<double>(stretch.to - stretch.from) / 1e9;
  stretch.mainThreadShare = (CpuSeconds(thread) - thread0) / wall;
  stretch.processShare = (CpuSeconds(process) - process0) / wall;
  return stretch;
}

std::vector<int64_t> ReadTrace(const std::string& path) {
  std::vector<int64_t> times;
  std::ifstream file(path);
  long long t;
  while (file >> t) times.push_back(t);
  return times;
}

void Report(const Build& build, const Stretch& stretch, const std::vector<int64_t>& frames) {
  std::vector<double> intervals;
  for (size_t i = 1; i < frames.size(); ++i)
    if (frames[i - 1] >= stretch.from && frames[i] <= stretch.to)
      intervals.push_back(static_cast<double>(frames[i] - frames[i - 1]) / 1e6);
  std::printf("  %-8s %-5s main thread %5.1f %%  process %5.1f %%", build.name.c_str(), stretch.screen,
              100 * stretch.mainThreadShare, 100 * stretch.processShare);
  if (intervals.empty()) {
    std::printf("  no frames traced\n");
    return;
  }
  size_t even = std::count_if(intervals.begin(), intervals.end(),
                              [](double ms) { return ms >= kFrameIntervalLowMs && ms <= kFrameIntervalHighMs; });
  std::sort(intervals.begin(), intervals.end());
  auto at = [&](double fraction) { return intervals[static_cast<size_t>(fraction * (intervals.size() - 1))]; };
  std::printf("  frames %4zu  interval median %5.2f ms  p5 %5.2f  p95 %5.2f  max %6.2f  in 20-22 ms %5.1f %%\n",
              intervals.size() + 1, at(0.5), at(0.05), at(0.95), intervals.back(),
              100.0 * static_cast<double>(even) / static_cast<double>(intervals.size()));
}

// Whether the frame area shows anything yet: the menu has come up.
bool ShowsAFrame(const Screenshot& shot) {
  for (int y = shot.height / 4; y < shot.height * 3 / 4; y += 7)
    for (int x = shot.width / 4; x < shot.width * 3 / 4; x += 7)
      if (shot.Pixel(x, y) != 0) return true;
  return false;
}

void Run(const Build& build, const Desktop& desktop) {
  RealGame real(desktop.width, desktop.height);
  std::string trace = real.folder() + "/frames.trace";
  if (!real.Start({"LD_PRELOAD=" ZORPA_FRAME_TRACE_LIBRARY, "ZORPA_FRAME_TRACE=" + trace}, build.binary) ||
      !real.WaitForWindow(milliseconds(15000)) || !real.WaitForScreen(ShowsAFrame, milliseconds(20000))) {
    std::printf("  %-8s the game did not come up\n", build.name.c_str());
    return;
  }
  std::this_thread::sleep_for(kSettle);
  Stretch menu = Measure("menu", real.pid());
  real.Xdotool({"key", "n"});
  std::this_thread::sleep_for(kSettle);
  Stretch play = Measure("play", real.pid());
  real.Xdotool({"key", "Escape"});
  if (!real.WaitForExit(milliseconds(10000))) std::printf("  %-8s did not end on Escape\n", build.name.c_str());
  std::vector<int64_t> frames = ReadTrace(trace);
  Report(build, menu, frames);
  Report(build, play, frames);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Build> builds;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t equals = arg.find('=');
    std::string name = equals == std::string::npos ? arg : arg.substr(0, equals);
    // The game runs in a scratch folder, so a relative path would not find it.
    char* binary = realpath(equals == std::string::npos ? arg.c_str() : arg.c_str() + equals + 1, nullptr);
    if (binary == nullptr) {
      std::fprintf(stderr, "zorpa_bench_desktop: no such binary: %s\n", arg.c_str());
      return 1;
    }
    builds.push_back(Build{name, binary});
    std::free(binary);
  }
  if (builds.empty()) builds.push_back(Build{"this", ZORPA_BINARY});
  std::printf(
      "The real game under Xvfb, %lld s on each screen. Goals at 1920 x 1080 on a quiet machine: main\n"
      "thread at most 8 %% (menu) and 10 %% (play) of a core; intervals median 21 ms, 95 %% in 20-22 ms.\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kMeasured).count()));
  for (Desktop desktop : {Desktop{640, 480}, Desktop{1920, 1080}}) {
    std::printf("desktop %d x %d\n", desktop.width, desktop.height);
    for (const Build& build : builds) Run(build, desktop);
  }
  return 0;
}
