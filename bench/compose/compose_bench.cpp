// Composition of real frames, measured as the game runs them: each frame
// follows about 19 ms of sleep, so its pictures come from memory rather than
// cache (cold, the headline), and again back to back (warm). The frames are
// drawn once by the game's own routines with every blit recorded; the same
// blits are then replayed through
//   - our blitter as it is (keyed pictures copy only the spans that show),
//   - our blitter made to compare every pixel (how keyed blits went before),
//   - SDL_BlitSurface with run-length keyed pictures, and without,
//   - plain row copies of every rectangle, key ignored (the old floor),
//   - copies of only the pixels that show (the true floor: the bytes written),
// taking turns sample by sample, so every figure comes from the same stretch
// of this shared machine's time.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/typical_play.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/random.h"
#include "platform/shared/surface.h"
#include "play/balls.h"
#include "play/level.h"
#include "play/power_ups.h"
#include "render/display.h"
#include "render/play_screen.h"
#include "screens/menu.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSleepBetweenFrames = std::chrono::milliseconds(19);
constexpr int kRounds = 4;
constexpr int kSamplesPerRound = 10;
constexpr int kWarmSamplesPerRound = 100;
constexpr size_t kEvictionBytes = size_t{96} << 20;
constexpr int32_t kEarlyLevel = 1;
constexpr int32_t kEarlyLevelFrames = 40;

struct Blit {
  Surface* dst;
  Rect to;
  Surface* src;
  Rect from;
  bool keyed;
};

std::vector<Blit> recorded;

void Record(const Surface* dst, const Rect& to, const Surface* src, const Rect& from, bool keyed) {
  // The blits are replayed onto the same surfaces, which the game owns.
  recorded.push_back({const_cast<Surface*>(dst), to, const_cast<Surface*>(src), from, keyed});
}

struct SdlBlit {
  SDL_Surface* src;
  SDL_Surface* dst;
  SDL_Rect from;
  SDL_Rect to;
};

struct Copy {
  uint16_t* out;
  const uint16_t* in;
  size_t bytes;
};

struct Frame {
  std::string name;
  bool stress = false;
  std::vector<Blit> blits;
  std::vector<SdlBlit> sdl;
  std::vector<SdlBlit> sdlRle;
  std::vector<Copy> rows;   // every row of every rectangle
  std::vector<Copy> shown;  // only the runs of pixels that show
  size_t pixels = 0;        // in all rectangles
  size_t shownPixels = 0;
};

enum Contender { kOurs, kEveryPixel, kSdlRle, kSdl, kRowFloor, kTrueFloor, kContenders };
const char* const kContenderNames[kContenders] = {"ours", "compare-all", "SDL RLE", "SDL", "row floor", "true floor"};

struct Pictures {
  std::vector<Surface*> keyed;  // whose span storage the compare-all run takes away
  std::map<const Surface*, SDL_Surface*> plain, key, rle;
};
Pictures pictures;

SDL_Surface* CopyToSdl(const Surface* surface, bool keyed, bool rle) {
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, surface->width, surface->height, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < surface->height; ++y) {
    std::memcpy(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch, surface->pixels.data() + y * surface->width,
                surface->width * sizeof(uint16_t));
  }
  if (keyed) SDL_SetColorKey(copy, SDL_TRUE, surface->colorKey);
  if (rle) SDL_SetSurfaceRLE(copy, 1);
  return copy;
}

void MirrorInSdl(const Surface* surface) {
  if (pictures.plain.count(surface) != 0) return;
  pictures.plain[surface] = CopyToSdl(surface, false, false);
  if (surface->hasColorKey) {
    pictures.key[surface] = CopyToSdl(surface, true, false);
    pictures.rle[surface] = CopyToSdl(surface, true, true);
    pictures.keyed.push_back(const_cast<Surface*>(surface));
  }
}

// Turns the recorded blits into the lists the other contenders replay.
void Prepare(Frame& frame) {
  for (const Blit& blit : frame.blits) {
    MirrorInSdl(blit.src);
    MirrorInSdl(blit.dst);
  }
  for (const Blit& blit : frame.blits) {
    const int w = blit.from.right - blit.from.left;
    const int h = blit.from.bottom - blit.from.top;
    const bool keyed = blit.keyed && blit.src->hasColorKey;
    const SDL_Rect from{blit.from.left, blit.from.top, w, h};
    const SDL_Rect to{blit.to.left, blit.to.top, w, h};
    SDL_Surface* dst = pictures.plain.at(blit.dst);
    frame.sdl.push_back({keyed ? pictures.key.at(blit.src) : pictures.plain.at(blit.src), dst, from, to});
    frame.sdlRle.push_back({keyed ? pictures.rle.at(blit.src) : pictures.plain.at(blit.src), dst, from, to});
    for (int row = 0; row < h; ++row) {
      const uint16_t* in = blit.src->pixels.data() + (blit.from.top + row) * blit.src->width + blit.from.left;
      uint16_t* out = blit.dst->pixels.data() + (blit.to.top + row) * blit.dst->width + blit.to.left;
      frame.rows.push_back({out, in, w * sizeof(uint16_t)});
      for (int x = 0; x < w;) {
        if (keyed && in[x] == blit.src->colorKey) {
          ++x;
          continue;
        }
        int end = x;
        while (end < w && !(keyed && in[end] == blit.src->colorKey)) ++end;
        frame.shown.push_back({out + x, in + x, (end - x) * sizeof(uint16_t)});
        frame.shownPixels += end - x;
        x = end;
      }
    }
    frame.pixels += static_cast<size_t>(w) * h;
  }
}

void ReplayOurs(const Frame& frame) {
  for (const Blit& blit : frame.blits) {
    BltFast(blit.dst, blit.to.left, blit.to.top, blit.src, &blit.from,
            blit.keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
  }
}

void ReplaySdl(const std::vector<SdlBlit>& blits) {
  for (const SdlBlit& blit : blits) {
    SDL_Rect from = blit.from;
    SDL_Rect to = blit.to;  // SDL writes the clipped rectangle back
    SDL_BlitSurface(blit.src, &from, blit.dst, &to);
  }
}

void ReplayCopies(const std::vector<Copy>& copies) {
  for (const Copy& copy : copies) std::memcpy(copy.out, copy.in, copy.bytes);
}

// Without its span storage a keyed picture is copied by comparing every pixel.
// A second call gives the storage back with the spans as they were, so ours
// never pays for making them again.
void TakeSpansAway() {
  static std::vector<std::vector<uint32_t>> kept;
  static std::vector<char> current;
  kept.resize(pictures.keyed.size());
  current.resize(pictures.keyed.size());
  for (size_t i = 0; i < pictures.keyed.size(); ++i) {
    Surface* picture = pictures.keyed[i];
    std::swap(kept[i], picture->spanRows);
    const bool wasCurrent = picture->spansCurrent;
    picture->spansCurrent = current[i] != 0;
    current[i] = wasCurrent;
  }
}

double Run(const Frame& frame, Contender who) {
  const Clock::time_point start = Clock::now();
  switch (who) {
    case kOurs: ReplayOurs(frame); break;
    case kEveryPixel: ReplayOurs(frame); break;
    case kSdlRle: ReplaySdl(frame.sdlRle); break;
    case kSdl: ReplaySdl(frame.sdl); break;
    case kRowFloor: ReplayCopies(frame.rows); break;
    case kTrueFloor: ReplayCopies(frame.shown); break;
    case kContenders: break;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

enum Caches { kCold, kEvicted, kWarm, kCacheStates };
const char* const kCacheNames[kCacheStates] = {"cold", "evict", "warm"};

struct Figures {
  double ms[kCacheStates][kContenders];
};

// Writes more than every cache holds, so the next frame starts from memory.
void EvictCaches() {
  static std::vector<uint64_t> sweep(kEvictionBytes / sizeof(uint64_t));
  for (size_t i = 0; i < sweep.size(); i += 8) sweep[i] += i;
}

// Each contender runs as the game would run it: frame after frame, a sleep
// between. The contenders take turns in rounds, so a noisy stretch of the
// machine's time falls on all of them.
Figures Measure(const Frame& frame) {
  std::vector<double> samples[kCacheStates][kContenders];
  for (int round = 0; round < kRounds; ++round) {
    for (int who = 0; who < kContenders; ++who) {
      const Contender contender = static_cast<Contender>(who);
      if (who == kEveryPixel) TakeSpansAway();
      Run(frame, contender);
      for (int n = 0; n < kSamplesPerRound; ++n) {
        std::this_thread::sleep_for(kSleepBetweenFrames);
        samples[kCold][who].push_back(Run(frame, contender));
      }
      for (int n = 0; n < kSamplesPerRound; ++n) {
        EvictCaches();
        samples[kEvicted][who].push_back(Run(frame, contender));
      }
      for (int n = 0; n < kWarmSamplesPerRound; ++n) samples[kWarm][who].push_back(Run(frame, contender));
      if (who == kEveryPixel) TakeSpansAway();
    }
  }
  Figures figures{};
  for (int caches = 0; caches < kCacheStates; ++caches) {
    for (int who = 0; who < kContenders; ++who) figures.ms[caches][who] = Median(samples[caches][who]);
  }
  return figures;
}

// Every contender that honours the key must leave the very frame ours leaves.
bool DrawsTheSameFrame(const Frame& frame, std::string* who) {
  const Surface* front = frame.blits.back().dst;
  SDL_Surface* sdlFront = pictures.plain.at(front);
  ReplayOurs(frame);
  const std::vector<uint16_t> ours = front->pixels;
  const auto differs = [&](const void* pixels) {
    return std::memcmp(pixels, ours.data(), ours.size() * sizeof(uint16_t)) != 0;
  };
  TakeSpansAway();
  ReplayOurs(frame);
  TakeSpansAway();
  if (differs(front->pixels.data())) return *who = "compare-all", false;
  ReplayCopies(frame.shown);
  if (differs(front->pixels.data())) return *who = "true floor", false;
  ReplaySdl(frame.sdl);
  if (differs(sdlFront->pixels)) return *who = "SDL", false;
  ReplaySdl(frame.sdlRle);
  if (differs(sdlFront->pixels)) return *who = "SDL RLE", false;
  return true;
}

Frame Capture(const char* name, void (*draw)()) {
  Frame frame;
  frame.name = name;
  recorded.clear();
  ObserveBlits(Record);
  draw();
  ObserveBlits(nullptr);
  frame.blits = recorded;
  return frame;
}

void UsePlainScreen() {
  // Plain surfaces in place of the screen: nothing is shown, so only
  // composition is measured.
  game.backBuffer = CreatePlainSurface(game.directDraw, kScreenWidth, kScreenHeight);
  game.frontSurface = CreatePlainSurface(game.directDraw, kScreenWidth, kScreenHeight);
}

// Noise for the stress row: about half of each keyed picture transparent, in
// runs of a pixel or two; no picture of the game looks like this.
void FillWithNoise(Surface* surface, uint32_t seed) {
  uint32_t state = seed;
  for (uint16_t& pixel : surface->pixels) {
    state = state * 1664525u + 1013904223u;
    const uint16_t value = static_cast<uint16_t>(state >> 16);
    const bool hole = surface->hasColorKey && (state >> 29) < 4;
    pixel = hole ? surface->colorKey : static_cast<uint16_t>(value == surface->colorKey ? value ^ 1 : value);
  }
  MarkSurfaceWritten(surface);
}

std::vector<Frame> CaptureFrames() {
  std::vector<Frame> frames;
  const std::vector<PlaySnapshot>& busy = TypicalPlayFrames();  // also enters the run folder
  HeadlessReset();
  HeadlessSetPointer(100, 60);
  game = GameState{};
  DirectDrawCreate(&game.directDraw);
  LoadImages();
  UsePlainScreen();
  Surface* const loaded[] = {game.blankImage,    game.logoImage,    game.lettersImage,   game.numbersImage,
                             game.bricksImage,   game.ballImage,    game.ball2Image,     game.paddleImage,
                             game.cursorImage,   game.powerUpImage, game.backdropImage1, game.backdropImage2,
                             game.backdropImage3};
  GameState pictured = game;
  const auto keepPictures = [&pictured] {
    for (Surface* GameState::*field :
         {&GameState::blankImage, &GameState::logoImage, &GameState::lettersImage, &GameState::numbersImage,
          &GameState::bricksImage, &GameState::ballImage, &GameState::ball2Image, &GameState::paddleImage,
          &GameState::cursorImage, &GameState::powerUpImage, &GameState::backdropImage1, &GameState::backdropImage2,
          &GameState::backdropImage3, &GameState::backBuffer, &GameState::frontSurface}) {
      game.*field = pictured.*field;
    }
    game.directDraw = pictured.directDraw;
  };

  game.screen = Screen::Menu;
  frames.push_back(Capture("menu", MenuTick));

  game = GameState{};
  keepPictures();
  SeedRandom(3);
  game.level = kEarlyLevel;
  StartLevel();
  SpawnBalls(kRelaunchLevelBalls);
  game.screen = Screen::Play;
  for (int32_t n = 0; n < kEarlyLevelFrames; ++n) RunPhysicsFrame();
  frames.push_back(Capture("early level", DrawPlayScreen));

  RestorePlay(busy.front());
  keepPictures();
  game.backdropSpeed = 3.0;
  frames.push_back(Capture("busy level", DrawPlayScreen));

  // Capsules made as brick hits make them, each fallen some way.
  RestorePlay(busy.front());
  keepPictures();
  for (PowerUp& capsule : game.powerUps) capsule.active = 0;
  for (int32_t n = 0; n < kMaxPowerUps; ++n) SpawnPowerUp(Rand() % kGridColumns, Rand() % kGridRows);
  for (PowerUp& capsule : game.powerUps) capsule.y += Rand() % 150;
  frames.push_back(Capture("capsule-heavy", DrawPlayScreen));
  for (Frame& frame : frames) Prepare(frame);

  // The stress row draws the capsule-heavy frame from noise, on pictures of
  // its own, so the real frames keep theirs.
  for (Surface* picture : loaded) {
    Surface* noise = CreatePlainSurface(game.directDraw, picture->width, picture->height);
    if (picture->hasColorKey) {
      const ColorKey key{picture->colorKey, picture->colorKey};
      SetColorKey(noise, DDCKEY_SRCBLT, &key);
    }
    FillWithNoise(noise, static_cast<uint32_t>(frames.size() * 31 + noise->width));
    for (Surface* GameState::*field :
         {&GameState::blankImage, &GameState::logoImage, &GameState::lettersImage, &GameState::numbersImage,
          &GameState::bricksImage, &GameState::ballImage, &GameState::ball2Image, &GameState::paddleImage,
          &GameState::cursorImage, &GameState::powerUpImage, &GameState::backdropImage1, &GameState::backdropImage2,
          &GameState::backdropImage3}) {
      if (game.*field == picture) game.*field = noise;
    }
  }
  frames.push_back(Capture("noise (stress)", DrawPlayScreen));
  frames.back().stress = true;
  Prepare(frames.back());
  return frames;
}

}  // namespace

int main() {
  std::vector<Frame> frames = CaptureFrames();
  std::printf(
      "Composition of real frames, ms per frame (median): cold = each after a %lld ms sleep, as the game runs;\n"
      "evict = after all caches are flushed; warm = back to back. Goals: busy level cold at most half of "
      "compare-all's, SDL RLE / ours >= 1.5 on every\n"
      "real frame, ours / true floor <= 1.5.\n",
      static_cast<long long>(kSleepBetweenFrames.count()));
  std::printf("%-15s %5s %6s %6s %-5s", "frame", "blits", "shown", "pixels", "");
  for (const char* name : kContenderNames) std::printf(" %11s", name);
  std::printf("  %8s %8s %8s\n", "RLE/ours", "ours/tf", "ours/all");
  for (const Frame& frame : frames) {
    std::string who;
    if (!DrawsTheSameFrame(frame, &who)) {
      std::printf("%-15s %s drew another frame from the same blits\n", frame.name.c_str(), who.c_str());
      return 1;
    }
    const Figures figures = Measure(frame);
    for (int caches = 0; caches < kCacheStates; ++caches) {
      const double* ms = figures.ms[caches];
      if (caches == kCold) {
        std::printf("%-15s %5zu %5.1f%% %5.0fk %-5s", frame.name.c_str(), frame.blits.size(),
                    100.0 * static_cast<double>(frame.shownPixels) / static_cast<double>(frame.pixels),
                    static_cast<double>(frame.pixels) / 1000.0, kCacheNames[caches]);
      } else {
        std::printf("%-15s %5s %6s %6s %-5s", "", "", "", "", kCacheNames[caches]);
      }
      for (int who = 0; who < kContenders; ++who) std::printf(" %11.3f", ms[who]);
      std::printf("  %8.2f %8.2f %8.2f\n", ms[kSdlRle] / ms[kOurs], ms[kOurs] / ms[kTrueFloor],
                  ms[kOurs] / ms[kEveryPixel]);
    }
  }
  return 0;
}
