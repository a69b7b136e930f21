// Replays a recorded session on the headless host: the real start-up and
// main loop, driven by a text file of timed inputs, printing a digest of the
// game record every few frames. Run it in a folder holding gfx/, sounds/ and
// maps/; the session may rewrite maps/scores.file there.
//
//   zorpa_replay SESSION [PNG_FOLDER]
//
// Session lines (times in milliseconds of the main loop, which starts at 0
// after start-up; '#' starts a comment):
//   seed SECONDS            calendar time that start-up seeds the generator with
//   every FRAMES            print a digest after every FRAMES frames (default 50)
//   end MS                  stop there
//   at MS move X Y          pointer to (X, Y)
//   at MS hold KEY          KEY held down (also: lbutton)
//   at MS release KEY
//   at MS press KEY         one key-down message, as typing gives
//   at MS follow on|off     the pointer follows the lowest falling ball
//   at MS png NAME          write the last frame as PNG_FOLDER/NAME.png
// KEY is a letter, a digit, f1..f12, escape, space, return, back, shift, left,
// right, lbutton, or a code such as 0xBA.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "tests/replay/digest.h"
#include "tools/png/png.h"

namespace {

// The 16-bit frame widened to 8 bits a channel, for a person to look at.
void WriteFramePng(const std::string& path, const std::vector<uint16_t>& frame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.size() * 3);
  for (uint16_t p : frame) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    rgb.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
    rgb.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
    rgb.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
  }
  std::ofstream(path, std::ios::binary) << EncodePng(rgb.data(), kScreenWidth, kScreenHeight, 3);
}

struct Event {
  uint32_t at = 0;
  std::string verb;
  std::string arg;
  int x = 0;
  int y = 0;
};

int KeyCode(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) return std::toupper(name[0]);
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return name[0];
  if (name.rfind("0x", 0) == 0) return static_cast<int>(std::strtol(name.c_str(), nullptr, 16));
  if (name[0] == 'f' && name.size() <= 3) return VK_F1 + std::atoi(name.c_str() + 1) - 1;
  struct Named {
    const char* name;
    int code;
  };
  static const Named named[] = {{"escape", VK_ESCAPE}, {"space", VK_SPACE},    {"return", VK_RETURN},
                                {"back", VK_BACK},     {"shift", VK_SHIFT},    {"left", VK_LEFT},
                                {"right", VK_RIGHT},   {"lbutton", VK_LBUTTON}};
  for (const Named& n : named)
    if (name == n.name) return n.code;
  std::fprintf(stderr, "zorpa_replay: unknown key %s\n", name.c_str());
  std::exit(2);
}

// Under the lowest ball that is coming down, so a recorded level can be played
// out; the point of contact moves along the paddle now and then, so the balls
// leave at every angle instead of settling into one path.
void FollowLowestBall() {
  int best = -1;
  for (int i = 0; i < game.ballCount; ++i) {
    if (game.balls.active[i] != 1 || game.balls.vy[i] <= 0.0) continue;
    if (best < 0 || game.balls.y[i] > game.balls.y[best]) best = i;
  }
  int offset = 4 + 10 * static_cast<int>((HeadlessFramesPresented() / 97) % 6);
  if (best >= 0) HeadlessSetPointer(game.balls.x[best] - offset, 440);
}

// The score table as the session left it, so a changed rewrite shows too.
uint64_t DigestTableFile() {
  std::ifstream in("maps/scores.file", std::ios::binary);
  uint64_t value = 1469598103934665603ull;
  char c;
  while (in.get(c)) value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zorpa_replay SESSION [PNG_FOLDER]\n");
    return 2;
  }
  std::string pngFolder = argc > 2 ? argv[2] : ".";
  std::ifstream session(argv[1]);
  if (!session) {
    std::fprintf(stderr, "zorpa_replay: cannot read %s\n", argv[1]);
    return 2;
  }
  int64_t seed = 0;
  uint32_t every = 50, end = 60000;
  std::vector<Event> events;
  std::string line;
  while (std::getline(session, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "seed") words >> seed;
    else if (first == "every") words >> every;
    else if (first == "end") words >> end;
    else if (first == "at") {
      Event e;
      words >> e.at >> e.verb;
      if (e.verb == "move") words >> e.x >> e.y;
      else words >> e.arg;
      events.push_back(e);
    }
  }

  HeadlessReset();
  HeadlessSetCalendarTime(seed);
  try {
    if (!StartUp()) {
      std::printf("start-up failed\n");
      return 1;
    }
    // The session's clock starts with the main loop.
    uint32_t origin = timeGetTime();
    size_t next = 0;
    bool follow = false;
    uint64_t lastFrames = HeadlessFramesPresented();
    for (uint32_t now = 0; now < end; now = timeGetTime() - origin) {
      for (; next < events.size() && events[next].at <= now; ++next) {
        const Event& e = events[next];
        if (e.verb == "move") HeadlessSetPointer(e.x, e.y);
        else if (e.verb == "hold") HeadlessSetKey(KeyCode(e.arg), true);
        else if (e.verb == "release") HeadlessSetKey(KeyCode(e.arg), false);
        else if (e.verb == "press") HeadlessPostMessage(WM_KEYDOWN, static_cast<uintptr_t>(KeyCode(e.arg)), 0);
        else if (e.verb == "follow") follow = e.arg == "on";
        else if (e.verb == "png") {
          std::string path = pngFolder + "/" + e.arg + ".png";
          WriteFramePng(path, HeadlessLastFrame());
        }
      }
      if (follow && game.screen == Screen::Play) FollowLowestBall();
      int exitValue = 0;
      if (!RunMainLoopPass(&exitValue)) {
        std::printf("quit %d\n", exitValue);
        return 0;
      }
      uint64_t frames = HeadlessFramesPresented();
      if (frames != lastFrames && frames % every == 0)
        std::printf("frame %llu screen %d level %d lives %d score %d digest %016llx\n",
                    static_cast<unsigned long long>(frames), static_cast<int>(game.screen), game.level, game.lives,
                    game.score, static_cast<unsigned long long>(DigestGameState()));
      lastFrames = frames;
    }
  } catch (const HeadlessExit& exit) {
    std::printf("exit %u after frame %llu digest %016llx\n", exit.exitCode,
                static_cast<unsigned long long>(HeadlessFramesPresented()),
                static_cast<unsigned long long>(DigestGameState()));
    return 0;
  }
  std::printf("end frame %llu digest %016llx table %016llx\n",
              static_cast<unsigned long long>(HeadlessFramesPresented()),
              static_cast<unsigned long long>(DigestGameState()), static_cast<unsigned long long>(DigestTableFile()));
  return 0;
}
