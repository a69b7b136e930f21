// Plays every level through the headless game with an autopilot and four
// players of different skill over a run of seeds and prints, per level and
// player, how long it takes, how often the player gets through and how often
// the play ends in a long hunt for one last brick, so the levels can be
// ordered by difficulty for players of every skill and reshaped where the
// last brick hides.
// Run it in a folder holding gfx/, sounds/ and maps/.
//
//   zorpa_level_report [LEVELS_TXT [SEEDS [WORKERS [FIRST LAST]]]]
//
// LEVELS_TXT (data/levels.txt) only gives the levels their names; FIRST and
// LAST limit the report to those levels, for a quicker look at a few.
//
// The players:
//   autopilot  every frame, the pointer under the lowest falling ball, the
//              point of contact moving along the paddle now and then so the
//              balls leave at every angle.
//   better     every 85 ms, the pointer under the lowest falling ball with an
//              error of up to 20 pixels either way.
//   weaker     every 105 ms, up to 24 pixels off.
//   clumsier   every 130 ms, up to 28 pixels off.
//   slower     every 160 ms, up to 36 pixels off: the only one whose aim
//              alone misses the paddle now and then, and the one who shows
//              the hunts most clearly.
// Each play starts the level as a fresh game would reach it: 3 lives, regular
// speed, no capsules falling, and goes on until the last brick is gone, the
// game is over or the time cap passes; times are the game's own clock.
// A clear, for the clear rate, is the last brick gone within the time cap
// without a life lost (some ball of the first seven, or of those capsules
// added, still in play); the players' times count the spare lives too.
// A hunt is a play that spends more than 20 s with a single brick left,
// whether or not it ends in a clear. The summary gives, for each band of five
// levels, each player's share of plays with a hunt and median time to the
// last brick, and whether every share is within the goal and the times rise.
// Last, for each player, how many balls were still in play when the last
// brick was left alone, how often each count ended in a hunt, and how many
// hunts were on a steel brick.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/surface.h"
#include "play/balls.h"
#include "play/level.h"

namespace {

constexpr uint32_t kTimeCapMs = 5 * 60 * 1000;
constexpr int kPointerY = 440;
// A ball under the paddle's middle: the paddle is 64 wide, the ball 8.
constexpr int kMiddleOffset = (kPaddleWidth - kBallSize) / 2;
// "The end" of a level: this many bricks or fewer left.
constexpr int kEndBricks = 3;
constexpr int64_t kFirstSeed = 1000;
// A hunt: longer than this with one brick left, and the share of plays with
// one that a band of levels may have at most.
constexpr uint32_t kHuntMs = 20 * 1000;
constexpr double kHuntGoalPercent = 2.0;
constexpr int kBandLevels = 5;

enum class Player { Autopilot, Better, Weaker, Clumsier, Slower };
constexpr int kPlayers = 5;

// How often each player looks, and how far off the pointer may land.
struct Aim {
  const char* name;
  uint32_t intervalMs;
  int errorPixels;
};
constexpr Aim kAims[kPlayers] = {
    {"autopilot", 0, 0}, {"better", 85, 20}, {"weaker", 105, 24}, {"clumsier", 130, 28}, {"slower", 160, 36}};

struct Outcome {
  int level = 0;
  int seed = 0;
  int player = 0;
  int cleared = 0;
  uint32_t timeMs = 0;  // to the clear, or to the end of the play
  uint32_t endMs = 0;   // spent with kEndBricks or fewer left
  uint32_t huntMs = 0;  // spent with a single brick left
  int livesLost = 0;    // rounds of balls lost
  int lastColumn = -1;  // where the brick that went last stood
  int lastRow = -1;
  int ballsAtOne = -1;   // balls in play when a single brick was first left
  int lastWasSteel = 0;  // the brick that went last was a steel one at the start
};

int LowestFallingBall() {
  int best = -1;
  for (int i = 0; i < game.ballCount; ++i) {
    if (game.balls.active[i] != 1 || game.balls.vy[i] <= 0.0) continue;
    if (best < 0 || game.balls.y[i] > game.balls.y[best]) best = i;
  }
  return best;
}

int BallsInPlay() {
  int count = 0;
  for (int i = 0; i < game.ballCount; ++i) count += game.balls.active[i] == 1;
  return count;
}

int BricksLeft(int* column, int* row) {
  int left = 0;
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r)
      if (IsBrickCode(game.bricks[c][r])) {
        ++left;
        *column = c;
        *row = r;
      }
  return left;
}

Outcome PlayLevel(int level, int seed, Player player) {
  Outcome play;
  play.level = level;
  play.seed = seed;
  play.player = static_cast<int>(player);
  ReleaseAllSurfaces();
  HeadlessFreeSoundBuffers();
  HeadlessReset();
  HeadlessSetCalendarTime(kFirstSeed + seed);
  game = GameState{};
  if (!StartUp()) {
    std::fprintf(stderr, "zorpa_level_report: start-up failed\n");
    std::exit(1);
  }
  // What the menu's new game and the level before would have left.
  game.screen = Screen::Play;
  game.level = level;
  StartLevel();
  if (level != 1) SpawnBalls(kRelaunchLevelBalls);
  for (PowerUp& capsule : game.powerUps) capsule.active = 0;
  bool startedSteel[kGridColumns][kGridRows];
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r) startedSteel[c][r] = game.bricks[c][r] >= kThreeHitBrick;

  // The same errors on every level for a seed, so a level reads the same
  // wherever it stands in the order.
  std::mt19937 error(static_cast<uint32_t>(kFirstSeed + seed));
  const Aim& aim = kAims[static_cast<int>(player)];
  std::uniform_int_distribution<int> errorPixels(-aim.errorPixels, aim.errorPixels);
  // The clock moves only here, a millisecond a pass, so reading it costs no time.
  HeadlessSetClockStep(0);
  const uint32_t origin = timeGetTime();
  uint32_t nextLook = 0;
  int lastLives = game.lives;
  int lastColumn = -1, lastRow = -1;
  uint64_t lastFrames = HeadlessFramesPresented();
  uint32_t lastNow = 0;
  for (;;) {
    uint32_t now = timeGetTime() - origin;
    if (now >= kTimeCapMs) break;
    if (player == Player::Autopilot) {
      int ball = LowestFallingBall();
      int offset = 4 + 10 * static_cast<int>((HeadlessFramesPresented() / 97) % 6);
      if (ball >= 0) HeadlessSetPointer(game.balls.x[ball] - offset, kPointerY);
    } else if (now >= nextLook) {
      nextLook = now + aim.intervalMs;
      int ball = LowestFallingBall();
      if (ball >= 0) HeadlessSetPointer(game.balls.x[ball] - kMiddleOffset + errorPixels(error), kPointerY);
    }
    int exitValue = 0;
    RunMainLoopPass(&exitValue);
    HeadlessAdvanceClock(1);
    if (HeadlessFramesPresented() == lastFrames) continue;
    lastFrames = HeadlessFramesPresented();
    if (game.level != level) {
      play.cleared = 1;
      play.timeMs = now;
      play.lastColumn = lastColumn;
      play.lastRow = lastRow;
      play.lastWasSteel = lastColumn >= 0 && startedSteel[lastColumn][lastRow];
      return play;
    }
    if (game.lives < lastLives) ++play.livesLost;
    lastLives = game.lives;
    if (game.screen != Screen::Play) break;
    const int left = BricksLeft(&lastColumn, &lastRow);
    if (left <= kEndBricks) play.endMs += now - lastNow;
    if (left == 1) {
      play.huntMs += now - lastNow;
      if (play.ballsAtOne < 0) play.ballsAtOne = BallsInPlay();
    }
    lastNow = now;
  }
  play.timeMs = timeGetTime() - origin;
  play.lastColumn = lastColumn;
  play.lastRow = lastRow;
  play.lastWasSteel = lastColumn >= 0 && startedSteel[lastColumn][lastRow];
  return play;
}

struct LevelFacts {
  std::string name;
  int bricks = 0;
  int hits = 0;
};

LevelFacts ReadFacts(int level) {
  LevelFacts facts;
  ReleaseAllSurfaces();
  HeadlessReset();
  game = GameState{};
  game.level = level;
  LoadLevelMap(level);
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r) {
      int code = game.bricks[c][r];
      if (!IsBrickCode(code)) continue;
      ++facts.bricks;
      facts.hits += code == kThreeHitBrick ? 3 : code == kTwoHitBrick ? 2 : 1;
    }
  return facts;
}

void ReadNames(const char* path, std::vector<LevelFacts>* facts) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    int number = 0;
    if (!(words >> kind >> number) || kind != "level" || number < 1 || number > kLastLevel) continue;
    std::getline(words >> std::ws, name);
    (*facts)[number - 1].name = name;
  }
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Every play this worker owns, written to the pipe as records; the plays are
// dealt out in turn so that the long levels are shared too.
void RunWorker(int worker, int workers, int seeds, int first, int last, int out) {
  for (int i = worker; i < (last - first + 1) * seeds; i += workers)
    for (int player = 0; player < kPlayers; ++player) {
      Outcome play = PlayLevel(first + i / seeds, i % seeds, static_cast<Player>(player));
      if (write(out, &play, sizeof play) != static_cast<ssize_t>(sizeof play)) std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const char* levelsText = argc > 1 ? argv[1] : "levels.txt";
  int seeds = argc > 2 ? std::atoi(argv[2]) : 40;
  int workers = argc > 3 ? std::atoi(argv[3]) : 4;
  int first = argc > 5 ? std::atoi(argv[4]) : 1;
  int last = argc > 5 ? std::atoi(argv[5]) : kLastLevel;
  if (seeds < 1 || workers < 1 || first < 1 || last < first || last > kLastLevel) {
    std::fprintf(stderr, "usage: zorpa_level_report [LEVELS_TXT [SEEDS [WORKERS [FIRST LAST]]]]\n");
    return 2;
  }
  std::vector<LevelFacts> facts(kLastLevel);
  for (int level = 1; level <= kLastLevel; ++level) facts[level - 1] = ReadFacts(level);
  ReadNames(levelsText, &facts);

  // The game is one global record, so the levels are shared among processes.
  int pipes[2];
  if (pipe(pipes) != 0) return 1;
  for (int worker = 0; worker < workers; ++worker) {
    if (fork() == 0) {
      close(pipes[0]);
      RunWorker(worker, workers, seeds, first, last, pipes[1]);
      _exit(0);
    }
  }
  close(pipes[1]);
  std::vector<Outcome> plays;
  Outcome play;
  while (read(pipes[0], &play, sizeof play) == static_cast<ssize_t>(sizeof play)) plays.push_back(play);
  while (wait(nullptr) > 0) {
  }
  if (plays.size() != static_cast<size_t>((last - first + 1) * seeds * kPlayers)) {
    std::fprintf(stderr, "zorpa_level_report: a worker failed\n");
    return 1;
  }

  std::printf("%d seeds, each level from a fresh start with 3 lives, cap %u minutes.\n", seeds, kTimeCapMs / 60000);
  std::printf("auto: follow-the-ball autopilot; the players put the pointer under the lowest falling ball:\n");
  for (int player = 1; player < kPlayers; ++player)
    std::printf("  %-8s every %u ms, up to %d px off\n", kAims[player].name, kAims[player].intervalMs,
                kAims[player].errorPixels);
  std::printf(
      "s: median seconds to the last brick; end s / end%%: median time, and share of it, with %d or fewer\n"
      "bricks left; max: the longest such time; clear: the last brick gone without a life lost;\n"
      "3 lives: with the spare lives; lost: mean lives lost; edge: plays whose last brick was in an\n"
      "edge column; last: the cell (column,row) most often last, and in how many plays; hunt: plays\n"
      "with more than %u s on a single brick, and the cell most often hunted.\n",
      kEndBricks, kHuntMs / 1000);
  // Per player and level: the median time to the last brick and the plays
  // with a hunt, for the bands below.
  std::vector<double> levelTime[kPlayers];
  std::vector<int> levelHunts[kPlayers];
  for (int player = 1; player < kPlayers; ++player) {
    std::printf("\n%s player\n", kAims[player].name);
    std::printf("%-5s %-16s %6s %4s | %6s %5s | %5s %7s %6s %5s %5s %5s %4s %4s %-8s %s\n", "level", "name", "bricks",
                "hits", "auto s", "end s", "clear", "3 lives", "s", "end s", "end%", "max", "lost", "edge", "last",
                "hunt");
    for (int level = first; level <= last; ++level) {
      const LevelFacts& f = facts[level - 1];
      std::vector<double> time[2], end[2], share;
      int clearsNoLoss = 0, clears = 0, edgeLast = 0, lost = 0, autoClears = 0, hunts = 0;
      int lastCount[kGridColumns][kGridRows] = {};
      int huntCount[kGridColumns][kGridRows] = {};
      for (const Outcome& p : plays) {
        if (p.level != level) continue;
        bool autopilot = p.player == static_cast<int>(Player::Autopilot);
        if (!autopilot && p.player != player) continue;
        if (!autopilot && p.huntMs > kHuntMs) {
          ++hunts;
          ++huntCount[p.lastColumn][p.lastRow];
        }
        if (!p.cleared) {
          if (!autopilot) lost += p.livesLost;
          continue;
        }
        time[autopilot ? 0 : 1].push_back(p.timeMs / 1000.0);
        end[autopilot ? 0 : 1].push_back(p.endMs / 1000.0);
        if (autopilot) {
          ++autoClears;
          continue;
        }
        lost += p.livesLost;
        ++clears;
        if (p.livesLost == 0) ++clearsNoLoss;
        share.push_back(p.timeMs ? 100.0 * p.endMs / p.timeMs : 0.0);
        if (p.lastColumn == 0 || p.lastColumn == kGridColumns - 1) ++edgeLast;
        if (p.lastColumn >= 0 && p.lastRow >= 0) ++lastCount[p.lastColumn][p.lastRow];
      }
      auto mostOften = [](const int(&count)[kGridColumns][kGridRows], char(&note)[40]) {
        int bestC = 0, bestR = 0;
        for (int c = 0; c < kGridColumns; ++c)
          for (int r = 0; r < kGridRows; ++r)
            if (count[c][r] > count[bestC][bestR]) bestC = c, bestR = r;
        if (count[bestC][bestR] > 0) std::snprintf(note, sizeof note, "%d,%d %d", bestC, bestR, count[bestC][bestR]);
      };
      char lastNote[40] = "", huntNote[64] = "";
      mostOften(lastCount, lastNote);
      if (hunts > 0) {
        char cell[40] = "";
        mostOften(huntCount, cell);
        std::snprintf(huntNote, sizeof huntNote, "%d (%s)", hunts, cell);
      }
      char autoNote[32] = "";
      if (autoClears < seeds) std::snprintf(autoNote, sizeof autoNote, "  auto clears %d", autoClears);
      const double longestEnd = end[1].empty() ? 0.0 : *std::max_element(end[1].begin(), end[1].end());
      std::printf(
          "%-5d %-16.16s %6d %4d | %6.1f %5.1f | %2d/%-2d %4d/%-2d %6.1f %5.1f %5.0f %5.1f %4.1f %4d %-8s %s%s\n",
          level, f.name.c_str(), f.bricks, f.hits, Median(time[0]), Median(end[0]), clearsNoLoss, seeds, clears, seeds,
          Median(time[1]), Median(end[1]), Median(share), longestEnd, static_cast<double>(lost) / seeds, edgeLast,
          lastNote, huntNote, autoNote);
      levelTime[player].push_back(Median(time[1]));
      levelHunts[player].push_back(hunts);
    }
  }

  // Bands of five levels (the last one shorter when LAST cuts it): each
  // player's share of plays with a hunt, and the mean of the levels' median
  // times, which should rise from band to band.
  const int levels = last - first + 1;
  const int bands = (levels + kBandLevels - 1) / kBandLevels;
  std::printf(
      "\nbands of %d levels: share of plays with a hunt over %u s (goal: at most %.0f %%) and mean\n"
      "median seconds to the last brick\n%-7s",
      kBandLevels, kHuntMs / 1000, kHuntGoalPercent, "levels");
  for (int player = 1; player < kPlayers; ++player) std::printf(" | %-8s %4s %5s", kAims[player].name, "hunt", "s");
  std::printf("\n");
  bool withinGoal = true, rising = true;
  std::vector<double> lastBandTime(kPlayers, 0.0);
  for (int band = 0; band < bands; ++band) {
    const int from = band * kBandLevels, to = std::min(levels, from + kBandLevels);
    char name[32];
    std::snprintf(name, sizeof name, "%d-%d", first + from, first + to - 1);
    std::printf("%-7s", name);
    for (int player = 1; player < kPlayers; ++player) {
      int hunts = 0;
      double time = 0.0;
      for (int i = from; i < to; ++i) {
        hunts += levelHunts[player][i];
        time += levelTime[player][i];
      }
      time /= to - from;
      const double percent = 100.0 * hunts / ((to - from) * seeds);
      if (percent > kHuntGoalPercent) withinGoal = false;
      if (band > 0 && time <= lastBandTime[player]) rising = false;
      lastBandTime[player] = time;
      std::printf(" | %8s %3.1f%% %5.1f", "", percent, time);
    }
    std::printf("\n");
  }
  std::printf("hunts %s the goal on every band; times %s from band to band for every player\n",
              withinGoal ? "within" : "OVER", rising ? "rise" : "do NOT rise");

  // What a hunt follows from: how many balls were still in play when the
  // last brick was left alone, and how often that ended in a hunt.
  constexpr int kBallGroups = 5;
  constexpr int kGroupFloor[kBallGroups] = {0, 1, 2, 3, 5};
  constexpr const char* kGroupName[kBallGroups] = {"0 balls", "1 ball", "2 balls", "3-4 balls", "5+ balls"};
  std::printf(
      "\nballs in play when a single brick was first left: share of plays, and of those the share\n"
      "with a hunt (0: the last ball went in the same frame)\n%-9s",
      "");
  for (const char* group : kGroupName) std::printf(" | %-13s", group);
  std::printf("\n%-9s", "");
  for (int group = 0; group < kBallGroups; ++group) std::printf(" | %-13s", " plays   hunt");
  std::printf("\n");
  for (int player = 1; player < kPlayers; ++player) {
    int inGroup[kBallGroups] = {}, huntsInGroup[kBallGroups] = {}, total = 0, hunts = 0, onSteel = 0;
    for (const Outcome& p : plays) {
      if (p.player != player || p.ballsAtOne < 0) continue;
      int group = kBallGroups - 1;
      while (p.ballsAtOne < kGroupFloor[group]) --group;
      ++inGroup[group];
      ++total;
      if (p.huntMs <= kHuntMs) continue;
      ++huntsInGroup[group];
      ++hunts;
      onSteel += p.lastWasSteel;
    }
    std::printf("%-9s", kAims[player].name);
    for (int group = 0; group < kBallGroups; ++group)
      std::printf(" | %5.1f%% %5.1f%%", total ? 100.0 * inGroup[group] / total : 0.0,
                  inGroup[group] ? 100.0 * huntsInGroup[group] / inGroup[group] : 0.0);
    std::printf(" | hunts on steel: %d of %d\n", onSteel, hunts);
  }
  return 0;
}
