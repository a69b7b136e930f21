// The Windows game under Wine beside the Linux game, in the same run on
// private Xvfb screens of 640 x 480: how long each takes to its menu, its
// main thread's and its whole process's share of a core on the menu and in
// play (under Wine, the Wine server's too), how evenly its frames follow each
// other, and the size of each executable. Under Wine the frames are counted
// from Wine's own trace of DirectDraw's BltFast, a second run of its own, so
// the tracing costs nothing in the first.
//   zorpa_bench_wine LINUX_GAME WINDOWS_GAME
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/thread_cpu.h"
#include "tests/real_screen.h"
#include "tests/scratch_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kSample = 5s;

constexpr double kGoalTimesLinux = 2.0;
// A frame every 21 ms; a gap longer than this is a late frame.
constexpr double kLateIntervalMs = 22.5;

// Shares of a core on one screen. Under Wine, the rest of the prefix's
// processes apart: the Wine server, and the others (its device, desktop and
// service processes), which run much the same for any program.
struct Shares {
  double main = 0, process = 0, server = 0, others = 0;
};

struct Figures {
  double startSeconds = 0;
  Shares menu, play;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ProcessSeconds(pid_t pid) {
  double total = 0;
  for (const ThreadCpu& thread : ReadThreadCpu(pid)) total += thread.seconds;
  return total;
}

struct WineProcesses {
  std::vector<pid_t> server, others;
};

// Every process of the prefix but the game, found by the prefix in their
// environment: the Wine server by its name, then the rest.
WineProcesses FindWineProcesses(const std::string& prefix, pid_t game) {
  WineProcesses found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] < '0' || name[0] > '9') continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(environ), {}};
    const pid_t pid = std::stoi(name);
    if (pid == game || text.find("WINEPREFIX=" + prefix + '\0') == std::string::npos) continue;
    std::string comm;
    std::getline(std::ifstream(entry.path() / "comm"), comm);
    (comm.rfind("wineserver", 0) == 0 ? found.server : found.others).push_back(pid);
  }
  return found;
}

double ProcessesSeconds(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) total += ProcessSeconds(pid);
  return total;
}

// Shares of a core over one sample.
Shares Sample(pid_t pid, const WineProcesses& wine) {
  Shares shares;
  const std::vector<ThreadCpu> before = ReadThreadCpu(pid);
  const double processBefore = ProcessSeconds(pid);
  const double serverBefore = ProcessesSeconds(wine.server), othersBefore = ProcessesSeconds(wine.others);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kSample);
  const double wall = Seconds(std::chrono::steady_clock::now() - start);
  for (const ThreadGroup& group : SpentBetween(pid, before, ReadThreadCpu(pid)))
    if (group.name == "main") shares.main = 100 * group.seconds / wall;
  shares.process = 100 * (ProcessSeconds(pid) - processBefore) / wall;
  shares.server = 100 * (ProcessesSeconds(wine.server) - serverBefore) / wall;
  shares.others = 100 * (ProcessesSeconds(wine.others) - othersBefore) / wall;
  return shares;
}

bool Press(RealGame& real, const std::string& key) {
  if (!real.Xdotool({"keydown", key})) return false;
  std::this_thread::sleep_for(80ms);
  return real.Xdotool({"keyup", key});
}

// From the start to the menu, a sample there, then a sample in play.
bool Measure(RealGame& real, const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& prefix, Figures* figures) {
  const Picture logo(real.folder() + "/gfx/zorpa.bmp", 640, 480);
  const Picture paddle(real.folder() + "/gfx/paddle.bmp", 64, 16);
  const auto start = std::chrono::steady_clock::now();
  if (!real.StartCommand(argv, environment, real.folder())) return false;
  if (!real.WaitForScreen([&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); }, 60s)) return false;
  figures->startSeconds = Seconds(std::chrono::steady_clock::now() - start);
  const WineProcesses wine = prefix.empty() ? WineProcesses{} : FindWineProcesses(prefix, real.pid());
  figures->menu = Sample(real.pid(), wine);
  if (!real.Xdotool({"mousemove", "300", "300"}) || !Press(real, "n")) return false;
  if (!real.WaitForScreen([&](const Screenshot& s) { return Shows(s, paddle, 300, 450, false); }, 20s)) return false;
  figures->play = Sample(real.pid(), wine);
  Press(real, "Escape");
  return real.WaitForExit(20s);
}

struct WinePrefix {
  fs::path scratch;
  std::string prefix;
  std::vector<std::string> environment;
  WinePrefix() {
    scratch = MakeScratchFolder("zorpa-bench-wine");
    prefix = (scratch / "prefix").string();
    const std::string copy = "sh '" ZORPA_WINE_SCRIPTS "/copy_prefix.sh' '" ZORPA_WINE_PREFIX "' '" + prefix + "'";
    if (std::system(copy.c_str()) != 0) prefix.clear();
    fs::create_directories(scratch / "home");
    // As on a machine with a sound card: Wine's ALSA driver plays into a file.
    std::ofstream(scratch / "home" / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                                                  << (scratch / "sound.wav").string() << "\"\n  format \"wav\"\n}\n";
    environment = {"WINEPREFIX=" + prefix, "HOME=" + (scratch / "home").string(), "WINEDEBUG=-all",
                   "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe="};
  }
  ~WinePrefix() {
    std::system(("WINEPREFIX='" + prefix + "' wineserver -k 2>/dev/null").c_str());
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }
};

// The moments of the frames Wine's trace noted, in milliseconds: the BltFast
// of each frame's top band onto the primary surface.
std::vector<double> TracedFrames(const std::string& trace) {
  std::vector<double> moments;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.find("ddraw_surface1_BltFast") != std::string::npos && line.find("dst_y 0,") != std::string::npos)
      moments.push_back(1000 * std::atof(line.c_str()));
  return moments;
}

void PrintIntervals(const std::vector<double>& moments) {
  std::vector<double> gaps;
  for (size_t i = 1; i < moments.size(); ++i) gaps.push_back(moments[i] - moments[i - 1]);
  if (gaps.size() < 10) {
    std::printf("  frame intervals: too few frames traced (%zu)\n", moments.size());
    return;
  }
  std::sort(gaps.begin(), gaps.end());
  auto at = [&](double q) { return gaps[static_cast<size_t>(q * (gaps.size() - 1))]; };
  const long late = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > kLateIntervalMs; });
  std::printf(
      "  frame intervals over %zu frames: median %.0f ms, 5%% %.0f ms, 95%% %.0f ms, longest %.0f ms, over %.0f ms "
      "%ld\n",
      gaps.size(), at(0.5), at(0.05), at(0.95), gaps.back(), kLateIntervalMs, late);
}

long FileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

void Print(const char* name, const std::string& binary, const Figures& f, bool wine) {
  std::printf("%s (%s, %ld bytes):\n", name, binary.c_str(), FileSize(binary));
  std::printf("  start-up to the menu: %.2f s\n", f.startSeconds);
  for (const auto& [screen, shares] : {std::pair{"menu", f.menu}, std::pair{"play", f.play}}) {
    std::printf("  %s: main thread %.1f %%, process %.1f %%", screen, shares.main, shares.process);
    if (wine) std::printf(", Wine's server %.1f %%, its other processes %.1f %%", shares.server, shares.others);
    std::printf(" of a core\n");
  }
}

// The Windows game and all of Wine beside the Linux game's process.
void PrintAgainstLinux(const Figures& linux, const Figures& wine) {
  const auto line = [](const char* screen, double linuxShare, const Shares& wineShares) {
    const double wineShare = wineShares.process + wineShares.server + wineShares.others;
    const double times = linuxShare > 0 ? wineShare / linuxShare : 0;
    std::printf(
        "  %s: Windows game and Wine %.1f %% of a core against the Linux game's %.1f %%: %.1fx (goal at most "
        "%.0fx)%s\n",
        screen, wineShare, linuxShare, times, kGoalTimesLinux, times <= kGoalTimesLinux ? "" : "  MISSED");
  };
  line("menu", linux.menu.process, wine.menu);
  line("play", linux.play.process, wine.play);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorpa_bench_wine LINUX_GAME WINDOWS_GAME\n");
    return 2;
  }
  const std::string linuxGame = fs::absolute(argv[1]).string(), windowsGame = fs::absolute(argv[2]).string();
  Figures linuxFigures;
  {
    RealGame real;
    Figures figures;
    if (!Measure(real, {linuxGame}, {}, "", &figures)) {
      std::printf("the Linux game did not run its course\n");
      return 1;
    }
    Print("Linux", linuxGame, figures, false);
    linuxFigures = figures;
  }
  {
    WinePrefix wine;
    RealGame real;
    fs::copy_file(windowsGame, fs::path(real.folder()) / "zorpa.exe");
    Figures figures;
    if (wine.prefix.empty() || !Measure(real, {"wine", "zorpa.exe"}, wine.environment, wine.prefix, &figures)) {
      std::printf("the Windows game did not run its course under Wine\n");
      return 1;
    }
    Print("Windows under Wine", windowsGame, figures, true);
    PrintAgainstLinux(linuxFigures, figures);
  }
  {
    WinePrefix wine;
    RealGame real;
    fs::copy_file(windowsGame, fs::path(real.folder()) / "zorpa.exe");
    const std::string trace = (wine.scratch / "ddraw.trace").string();
    std::vector<std::string> environment = wine.environment;
    environment[2] = "WINEDEBUG=+timestamp,trace+ddraw";
    Figures ignored;
    if (!Measure(real, {"sh", "-c", "exec wine zorpa.exe 2>'" + trace + "'"}, environment, wine.prefix, &ignored)) {
      std::printf("the traced Windows game did not run its course under Wine\n");
      return 1;
    }
    PrintIntervals(TracedFrames(trace));
  }
  return 0;
}
