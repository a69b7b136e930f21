// Plays every level through the headless game with two scripted players over
// a run of seeds and prints, per level, how long it takes and how often the
// weaker player gets through, so the levels can be ordered by difficulty.
// Run it in a folder holding gfx/, sounds/ and maps/.
//
//   zorpa_level_report [LEVELS_TXT [SEEDS [WORKERS]]]
//
// LEVELS_TXT (data/levels.txt) only gives the levels their names.
//
// The players:
//   autopilot  every frame, the pointer under the lowest falling ball, the
//              point of contact moving along the paddle now and then so the
//              balls leave at every angle.
//   weaker     every 105 ms only, the pointer under the lowest falling ball
//              with an error of up to 24 pixels either way.
// Each play starts the level as a fresh game would reach it: 3 lives, regular
// speed, no capsules falling, and goes on until the last brick is gone, the
// game is over or the time cap passes; times are the game's own clock.
// A clear, for the clear rate, is the last brick gone within the time cap
// without a life lost (some ball of the first seven, or of those capsules
// added, still in play); the weaker player's times count the spare lives too.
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
#include "platform/surface.h"
#include "play/balls.h"
#include "play/level.h"

namespace {

constexpr uint32_t kTimeCapMs = 5 * 60 * 1000;
constexpr uint32_t kWeakerIntervalMs = 105;
constexpr int kWeakerError = 24;
constexpr int kPointerY = 440;
// A ball under the paddle's middle: the paddle is 64 wide, the ball 8.
constexpr int kMiddleOffset = (kPaddleWidth - kBallSize) / 2;
// "The end" of a level: this many bricks or fewer left.
constexpr int kEndBricks = 3;
constexpr int64_t kFirstSeed = 1000;

enum class Player { Autopilot, Weaker };

struct Outcome {
  int level = 0;
  int seed = 0;
  int player = 0;
  int cleared = 0;
  uint32_t timeMs = 0;  // to the clear, or to the end of the play
  uint32_t endMs = 0;   // spent with kEndBricks or fewer left
  int livesLost = 0;    // rounds of balls lost
  int lastColumn = -1;  // column of the brick that went last
};

int LowestFallingBall() {
  int best = -1;
  for (int i = 0; i < game.ballCount; ++i) {
    if (game.balls.active[i] != 1 || game.balls.vy[i] <= 0.0) continue;
    if (best < 0 || game.balls.y[i] > game.balls.y[best]) best = i;
  }
  return best;
}

int BricksLeft(int* column) {
  int left = 0;
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r)
      if (IsBrickCode(game.bricks[c][r])) {
        ++left;
        *column = c;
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

  // The same errors on every level for a seed, so a level reads the same
  // wherever it stands in the order.
  std::mt19937 error(static_cast<uint32_t>(kFirstSeed + seed));
  std::uniform_int_distribution<int> errorPixels(-kWeakerError, kWeakerError);
  // The clock moves only here, a millisecond a pass, so reading it costs no time.
  HeadlessSetClockStep(0);
  const uint32_t origin = timeGetTime();
  uint32_t nextLook = 0;
  int lastLives = game.lives;
  int lastColumn = -1;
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
      nextLook = now + kWeakerIntervalMs;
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
      return play;
    }
    if (game.lives < lastLives) ++play.livesLost;
    lastLives = game.lives;
    if (game.screen != Screen::Play) break;
    if (BricksLeft(&lastColumn) <= kEndBricks) play.endMs += now - lastNow;
    lastNow = now;
  }
  play.timeMs = timeGetTime() - origin;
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
void RunWorker(int worker, int workers, int seeds, int out) {
  for (int i = worker; i < kLastLevel * seeds; i += workers)
    for (Player player : {Player::Autopilot, Player::Weaker}) {
      Outcome play = PlayLevel(1 + i / seeds, i % seeds, player);
      if (write(out, &play, sizeof play) != static_cast<ssize_t>(sizeof play)) std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const char* levelsText = argc > 1 ? argv[1] : "levels.txt";
  int seeds = argc > 2 ? std::atoi(argv[2]) : 10;
  int workers = argc > 3 ? std::atoi(argv[3]) : 4;
  if (seeds < 1 || workers < 1) {
    std::fprintf(stderr, "usage: zorpa_level_report [LEVELS_TXT [SEEDS [WORKERS]]]\n");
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
      RunWorker(worker, workers, seeds, pipes[1]);
      _exit(0);
    }
  }
  close(pipes[1]);
  std::vector<Outcome> plays;
  Outcome play;
  while (read(pipes[0], &play, sizeof play) == static_cast<ssize_t>(sizeof play)) plays.push_back(play);
  while (wait(nullptr) > 0) {
  }
  if (plays.size() != static_cast<size_t>(kLastLevel * seeds * 2)) {
    std::fprintf(stderr, "zorpa_level_report: a worker failed\n");
    return 1;
  }

  std::printf("%d seeds, each level from a fresh start with 3 lives, cap %u minutes.\n", seeds, kTimeCapMs / 60000);
  std::printf(
      "auto: follow-the-ball autopilot; weak: the pointer under the lowest falling ball every %u ms,"
      " up to %d px off.\n",
      kWeakerIntervalMs, kWeakerError);
  std::printf(
      "s: median seconds to the last brick; end s / end%%: median time, and share of it, with %d or fewer\n"
      "bricks left; clear: the last brick gone without a life lost; 3 lives: with the spare lives;\n"
      "lost: mean lives lost; edge: plays whose last brick was in an edge column.\n\n",
      kEndBricks);
  std::printf("%-5s %-16s %6s %4s | %6s %5s | %5s %7s %6s %5s %5s %4s %4s\n", "level", "name", "bricks", "hits",
              "auto s", "end s", "clear", "3 lives", "weak s", "end s", "end%", "lost", "edge");
  for (int level = 1; level <= kLastLevel; ++level) {
    const LevelFacts& f = facts[level - 1];
    std::vector<double> time[2], end[2], share;
    int clearsNoLoss = 0, clearsWeak = 0, edgeLast = 0, lost = 0, autoClears = 0;
    for (const Outcome& p : plays) {
      if (p.level != level || !p.cleared) {
        if (p.level == level && p.player == static_cast<int>(Player::Weaker)) lost += p.livesLost;
        continue;
      }
      time[p.player].push_back(p.timeMs / 1000.0);
      end[p.player].push_back(p.endMs / 1000.0);
      if (p.player == static_cast<int>(Player::Autopilot)) {
        ++autoClears;
        continue;
      }
      lost += p.livesLost;
      ++clearsWeak;
      if (p.livesLost == 0) ++clearsNoLoss;
      share.push_back(p.timeMs ? 100.0 * p.endMs / p.timeMs : 0.0);
      if (p.lastColumn == 0 || p.lastColumn == kGridColumns - 1) ++edgeLast;
    }
    char autoNote[32] = "";
    if (autoClears < seeds) std::snprintf(autoNote, sizeof autoNote, "  auto clears %d", autoClears);
    std::printf("%-5d %-16.16s %6d %4d | %6.1f %5.1f | %2d/%-2d %4d/%-2d %6.1f %5.1f %5.0f %4.1f %4d%s\n", level,
                f.name.c_str(), f.bricks, f.hits, Median(time[0]), Median(end[0]), clearsNoLoss, seeds, clearsWeak,
                seeds, Median(time[1]), Median(end[1]), Median(share), static_cast<double>(lost) / seeds, edgeLast,
                autoNote);
  }
  return 0;
}
