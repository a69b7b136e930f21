// The real game on a desktop: runs zorpa in a private Xvfb at 640 x 480 and
// 1920 x 1080, a few seconds on the menu and a few in play, and reports the
// main thread's and the whole process's share of a core (from /proc), its
// resident memory, the heap calls its main thread makes per frame, and how
// evenly frames follow each other (the last two from the frame trace library
// preloaded into it). Then the same in play on a loaded machine, long enough
// to see a rare late frame. Several builds given on the command line as
// NAME=BINARY are measured in the same run, so their figures compare on this
// shared, noisy machine.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/thread_cpu.h"
#include "tests/real_game.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kMeasured = std::chrono::seconds(5);
constexpr auto kSettle = milliseconds(1000);
constexpr double kFrameIntervalLowMs = 20.0;
constexpr double kFrameIntervalHighMs = 22.0;
// The load the loaded run makes the machine carry: runnable threads, counting
// what others run already; the middle of the goal's 21 to 24.
constexpr double kLoadedRunQueue = 23.0;
constexpr int kLoadedFramesDefault = 3000;
constexpr double kFrameMs = 21.0;
// A frame more than this late on its schedule is a late frame; at most
// kLateGoalPerThousand of them in a thousand when loaded.
constexpr double kLateMs = 2.0;
constexpr double kLateGoalPerThousand = 5.0;
// Start-up pauses on purpose for this long (two key flushes and a pause);
// the rest of the time to the first frame is the goal's. One start is at the
// mercy of the machine's load: each build starts this many times more, the
// builds in turn, and the median counts.
constexpr double kStartUpPausesMs = 3000.0;
constexpr double kStartUpGoalMs = 30.0;
constexpr int kExtraStarts = 2;

struct Build {
  std::string name;
  std::string binary;
  std::vector<std::string> environment;  // VAR=VALUE, such as the present path a player may choose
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
  double serverShare = 0;      // the X server's, drawing what the game sent
  double residentMb = 0;       // at the end of the stretch
  double load = 0;             // runnable threads on the machine, on average
  int64_t from = 0, to = 0;    // steady clock, nanoseconds
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Runnable threads right now, from the fourth field of /proc/loadavg ("4/900"),
// less this reader itself.
double RunnableNow() {
  std::ifstream loadavg("/proc/loadavg");
  double one, five, fifteen;
  int running = 0;
  char slash;
  loadavg >> one >> five >> fifteen >> running >> slash;
  return running - 1;
}

// The run queue as it is now, from samples over a second: the one-minute
// load average trails a machine whose load comes and goes by far more than
// the spinners the loaded run adds.
double RunQueueNow() {
  constexpr int kSamples = 20;
  double sum = 0;
  for (int i = 0; i < kSamples; ++i) {
    sum += RunnableNow();
    std::this_thread::sleep_for(milliseconds(50));
  }
  return sum / kSamples;
}

double Total(const std::vector<ThreadCpu>& threads) {
  double seconds = 0;
  for (const ThreadCpu& thread : threads) seconds += thread.seconds;
  return seconds;
}

double MainThread(pid_t pid, const std::vector<ThreadCpu>& threads) {
  for (const ThreadCpu& thread : threads)
    if (thread.tid == pid) return thread.seconds;
  return 0;
}

// Measures for the given time, sampling the machine's run queue as it goes.
Stretch Measure(const char* screen, pid_t pid, pid_t server, std::chrono::milliseconds length) {
  Stretch stretch{screen};
  const std::vector<ThreadCpu> before = ReadThreadCpu(pid);
  const std::vector<ThreadCpu> serverBefore = ReadThreadCpu(server);
  stretch.from = NowNs();
  double load = 0;
  int samples = 0;
  const Clock::time_point end = Clock::now() + length;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(250));
    load += RunnableNow();
    ++samples;
  }
  const std::vector<ThreadCpu> after = ReadThreadCpu(pid);
  const std::vector<ThreadCpu> serverAfter = ReadThreadCpu(server);
  stretch.to = NowNs();
  const double wall = static_cast<double>(stretch.to - stretch.from) / 1e9;
  // Threads that ended within the stretch are lost to both sums alike.
  stretch.mainThreadShare = (MainThread(pid, after) - MainThread(pid, before)) / wall;
  stretch.processShare = (Total(after) - Total(before)) / wall;
  stretch.serverShare = (Total(serverAfter) - Total(serverBefore)) / wall;
  stretch.residentMb = ResidentMb(pid);
  stretch.load = samples > 0 ? load / samples : 0;
  return stretch;
}

// Threads that only spin, so that the machine carries the load asked for. As
// another program on the desktop runs them (a build in a terminal): a process
// of its own in a session of its own, which the scheduler weighs apart from
// the game's (each session is a group of its own to the kernel's scheduler).
// Inside the bench's own process they would share the game's group, a load
// no other program puts on a game.
class Load {
 public:
  explicit Load(int threads) : threads_(threads) {
    if (threads <= 0) return;
    const std::string spin = "n=0; while [ $n -lt " + std::to_string(threads) +
                             " ]; do (while :; do :; done) & n=$((n + 1)); done; wait";
    child_ = fork();
    if (child_ != 0) return;
    // Only calls a forked child of a threaded process may make before exec.
    setsid();
    execl("/bin/sh", "sh", "-c", spin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ~Load() {
    if (child_ <= 0) return;
    kill(-child_, SIGKILL);  // the session's one group: the shell and its loops
    waitpid(child_, nullptr, 0);
  }
  int threads() const { return threads_; }

 private:
  int threads_ = 0;
  pid_t child_ = -1;
};

struct Trace {
  std::vector<int64_t> times;
  std::vector<int64_t> heapCalls;  // the main thread's, reached by each frame
};

void Report(const Build& build, const Stretch& stretch, const Trace& trace) {
  std::vector<double> intervals;
  int64_t heapCalls = 0;
  int64_t framesWithHeapCalls = 0;
  for (size_t i = 1; i < trace.times.size(); ++i) {
    if (trace.times[i - 1] < stretch.from || trace.times[i] > stretch.to) continue;
    intervals.push_back(static_cast<double>(trace.times[i] - trace.times[i - 1]) / 1e6);
    if (i < trace.heapCalls.size()) {
      const int64_t calls = trace.heapCalls[i] - trace.heapCalls[i - 1];
      heapCalls += calls;
      framesWithHeapCalls += calls > 0;
    }
  }
  std::printf("  %-7s %-6s main %5.1f %%  process %5.1f %%  X server %5.1f %%  RSS %5.1f MB  load %4.1f",
              build.name.c_str(), stretch.screen, 100 * stretch.mainThreadShare, 100 * stretch.processShare,
              100 * stretch.serverShare, stretch.residentMb, stretch.load);
  if (intervals.empty()) {
    std::printf("  no frames traced\n");
    return;
  }
  const size_t even = std::count_if(intervals.begin(), intervals.end(),
                                    [](double ms) { return ms >= kFrameIntervalLowMs && ms <= kFrameIntervalHighMs; });
  const size_t late = std::count_if(intervals.begin(), intervals.end(),
                                    [](double ms) { return ms > kFrameIntervalHighMs; });
  // Late on the schedule: an interval that long after one on time.
  const size_t behind = std::count_if(intervals.begin(), intervals.end(),
                                      [](double ms) { return ms > kFrameMs + kLateMs; });
  std::sort(intervals.begin(), intervals.end());
  const auto at = [&](double fraction) { return intervals[static_cast<size_t>(fraction * (intervals.size() - 1))]; };
  const double frames = static_cast<double>(intervals.size());
  std::printf(
      "  heap calls/frame %5.2f (in %4.1f %% of frames)  frames %5zu  interval median %5.2f ms  max %6.2f  "
      "in 20-22 ms %5.1f %%  late (> 22 ms) %zu\n",
      static_cast<double>(heapCalls) / frames, 100.0 * static_cast<double>(framesWithHeapCalls) / frames,
      intervals.size() + 1, at(0.5), intervals.back(), 100.0 * static_cast<double>(even) / frames, late);
  if (std::strcmp(stretch.screen, "loaded") == 0) {
    const double perThousand = 1000.0 * static_cast<double>(behind) / frames;
    std::printf(
        "  %-7s loaded: %.1f frames in 1000 more than %.0f ms late at a run queue of %.0f (goal at most %.0f)%s\n",
        build.name.c_str(), perThousand, kLateMs, stretch.load, kLateGoalPerThousand,
        perThousand <= kLateGoalPerThousand ? "" : "  MISSED");
  }
}

std::vector<int64_t> ReadNumbers(const std::string& path) {
  std::vector<int64_t> numbers;
  std::ifstream file(path);
  long long n;
  while (file >> n) numbers.push_back(n);
  return numbers;
}

// Whether the frame area shows anything yet: the menu has come up.
bool ShowsAFrame(const Screenshot& shot) {
  for (int y = shot.height / 4; y < shot.height * 3 / 4; y += 7)
    for (int x = shot.width / 4; x < shot.width * 3 / 4; x += 7)
      if (shot.Pixel(x, y) != 0) return true;
  return false;
}

// The menu's first frame beyond the pauses, in ms, from the frame trace of a
// game started at `started`; NaN when no frame came. The first frame is the
// first that the next follows within a few frame times (a renderer may show
// one black frame when the display opens, before the pauses end).
double StartUpBeyondPauses(const std::vector<int64_t>& times, int64_t started) {
  size_t first = 0;
  while (first + 1 < times.size() && static_cast<double>(times[first + 1] - times[first]) / 1e6 > 3 * kFrameMs) ++first;
  if (first + 1 >= times.size()) return std::nan("");
  return static_cast<double>(times[first] - started) / 1e6 - kStartUpPausesMs;
}

std::vector<std::string> TracedEnvironment(const Build& build, const std::string& trace, const std::string& heap) {
  std::vector<std::string> environment = {"LD_PRELOAD=" ZORPA_FRAME_TRACE_LIBRARY, "ZORPA_FRAME_TRACE=" + trace,
                                          "ZORPA_HEAP_TRACE=" + heap};
  environment.insert(environment.end(), build.environment.begin(), build.environment.end());
  return environment;
}

// A start to the menu and an Escape, for its start-up alone.
double StartOnce(const Build& build, const Desktop& desktop) {
  RealGame real(desktop.width, desktop.height);
  const std::string trace = real.folder() + "/frames.trace";
  const int64_t started = NowNs();
  if (!real.Start(TracedEnvironment(build, trace, real.folder() + "/heap.trace"), build.binary) ||
      !real.WaitForWindow(milliseconds(15000)) || !real.WaitForScreen(ShowsAFrame, milliseconds(20000)))
    return std::nan("");
  // A few frames more, so that the first is known by the ones after it.
  std::this_thread::sleep_for(milliseconds(static_cast<int64_t>(10 * kFrameMs)));
  real.Xdotool({"key", "Escape"});
  if (!real.WaitForExit(milliseconds(10000))) return std::nan("");
  return StartUpBeyondPauses(ReadNumbers(trace), started);
}

void ReportStartUps(const Build& build, std::vector<double> beyond) {
  beyond.erase(std::remove_if(beyond.begin(), beyond.end(), [](double ms) { return std::isnan(ms); }), beyond.end());
  if (beyond.empty()) {
    std::printf("  %-7s start-up: no first frame seen\n", build.name.c_str());
    return;
  }
  std::sort(beyond.begin(), beyond.end());
  const double median = beyond[beyond.size() / 2];
  std::printf(
      "  %-7s start-up to the first frame beyond its %.0f s of pauses: median %.0f ms (%.0f-%.0f in %zu starts; goal "
      "under %.0f ms)%s\n",
      build.name.c_str(), kStartUpPausesMs / 1000, median, beyond.front(), beyond.back(), beyond.size(), kStartUpGoalMs,
      median < kStartUpGoalMs ? "" : "  MISSED");
}

struct Options {
  int loadedFrames = kLoadedFramesDefault;
  std::string loadedBuild;  // the one build played loaded; the last one given when empty
};

// Quiet: the menu, then play, as the machine is. Loaded (when asked): play
// again with another program's spinning threads added until the machine's
// run queue is about kLoadedRunQueue, for the given number of frames.
// Gives its start-up beyond the pauses (NaN when it did not come up).
double Run(const Build& build, const Desktop& desktop, int loadedFrames) {
  RealGame real(desktop.width, desktop.height);
  const std::string trace = real.folder() + "/frames.trace";
  const std::string heap = real.folder() + "/heap.trace";
  const int64_t started = NowNs();
  if (!real.Start(TracedEnvironment(build, trace, heap), build.binary) || !real.WaitForWindow(milliseconds(15000)) ||
      !real.WaitForScreen(ShowsAFrame, milliseconds(20000))) {
    std::printf("  %-7s the game did not come up\n", build.name.c_str());
    return std::nan("");
  }
  const auto measured = std::chrono::duration_cast<milliseconds>(kMeasured);
  std::this_thread::sleep_for(kSettle);
  std::vector<Stretch> stretches;
  stretches.push_back(Measure("menu", real.pid(), real.serverPid(), measured));
  real.Xdotool({"key", "n"});
  std::this_thread::sleep_for(kSettle);
  stretches.push_back(Measure("play", real.pid(), real.serverPid(), measured));
  if (loadedFrames > 0) {
    const int spinners = std::max(0, static_cast<int>(std::lround(kLoadedRunQueue - RunQueueNow())));
    Load load(spinners);
    std::this_thread::sleep_for(kSettle);
    stretches.push_back(Measure("loaded", real.pid(), real.serverPid(),
                                milliseconds(static_cast<int64_t>(loadedFrames * kFrameMs) + 1)));
  }
  real.Xdotool({"key", "Escape"});
  if (!real.WaitForExit(milliseconds(10000))) std::printf("  %-7s did not end on Escape\n", build.name.c_str());
  const Trace traced{ReadNumbers(trace), ReadNumbers(heap)};
  for (const Stretch& stretch : stretches) Report(build, stretch, traced);
  return StartUpBeyondPauses(traced.times, started);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Build> builds;
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--loaded-frames=", 0) == 0) {
      options.loadedFrames = std::atoi(arg.c_str() + std::strlen("--loaded-frames="));
      continue;
    }
    if (arg == "--help") {
      std::printf(
          "zorpa_bench_desktop [--loaded-frames=N (%d; 0: no loaded run)] [--loaded=NAME (the last build)]\n"
          "                    [NAME=BINARY[@VAR=VALUE,...]...]\n",
          kLoadedFramesDefault);
      return 0;
    }
    if (arg.rfind("--loaded=", 0) == 0) {
      options.loadedBuild = arg.substr(std::strlen("--loaded="));
      continue;
    }
    // NAME=BINARY[@VAR=VALUE,...]
    Build build;
    const size_t at = arg.find('@');
    if (at != std::string::npos) {
      std::istringstream variables(arg.substr(at + 1));
      for (std::string variable; std::getline(variables, variable, ',');) build.environment.push_back(variable);
      arg.resize(at);
    }
    size_t equals = arg.find('=');
    build.name = equals == std::string::npos ? arg : arg.substr(0, equals);
    // The game runs in a scratch folder, so a relative path would not find it.
    char* binary = realpath(equals == std::string::npos ? arg.c_str() : arg.c_str() + equals + 1, nullptr);
    if (binary == nullptr) {
      std::fprintf(stderr, "zorpa_bench_desktop: no such binary: %s\n", arg.c_str());
      return 1;
    }
    build.binary = binary;
    builds.push_back(build);
    std::free(binary);
  }
  if (builds.empty()) builds.push_back(Build{"this", ZORPA_BINARY, {}});
  std::printf(
      "The real game under Xvfb, %lld s on each screen as the machine is (load: its runnable threads), then\n"
      "%d frames in play with another program's spinning threads added to a load of about %.0f (1920 x 1080,\n"
      "one build). Goals at 1920 x 1080: process at most 10 %% of a core on the menu and 12 %% in play, main\n"
      "thread at most 3 %% on the menu, RSS at most 40 MB, no heap call per frame on the main thread; loaded, at\n"
      "most %.0f frames in 1000 more than %.0f ms late. The X server's share is what it spends drawing what the\n"
      "game sent.\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kMeasured).count()), options.loadedFrames,
      kLoadedRunQueue, kLateGoalPerThousand, kLateMs);
  for (Desktop desktop : {Desktop{640, 480}, Desktop{1366, 768}, Desktop{1920, 1080}}) {
    std::printf("desktop %d x %d\n", desktop.width, desktop.height);
    std::vector<std::vector<double>> startUps(builds.size());
    for (size_t b = 0; b < builds.size(); ++b) {
      const Build& build = builds[b];
      const bool loaded = desktop.width == 1920 &&
                          (options.loadedBuild.empty() ? b + 1 == builds.size() : build.name == options.loadedBuild);
      startUps[b].push_back(Run(build, desktop, loaded ? options.loadedFrames : 0));
    }
    for (int start = 0; start < kExtraStarts; ++start)
      for (size_t b = 0; b < builds.size(); ++b) startUps[b].push_back(StartOnce(builds[b], desktop));
    for (size_t b = 0; b < builds.size(); ++b) ReportStartUps(builds[b], startUps[b]);
  }
  return 0;
}
