// One play frame composed by our blitter: a real level drawn from the
// prepared pictures, 100 balls, 50 capsules with their labels, the status line
// and the copy to the screen. The same run replays the very blits that frame
// issued through SDL_BlitSurface on the same RGB565 surfaces, and as plain row
// copies with no key (the floor for those rectangles), so both ratios come
// from one stretch of machine time.
//
// The second case is a stress case only: pictures of noise, half of it
// transparent in short runs, are the worst a keyed blit can meet, and no
// picture of the game looks like them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "bench/typical_play.h"
#include "core/game_state.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "play/power_ups.h"
#include "render/display.h"
#include "render/play_screen.h"

// The drawing routines' blits are recorded as they are issued: this benchmark
// is linked with the two blit entry points wrapped (see CMakeLists.txt).
extern "C" {
HRESULT __real__Z3BltP7SurfacePK4RectS0_S3_j(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect,
                                             uint32_t flags);
HRESULT __real__Z7BltFastP7SurfaceiiS0_PK4Rectj(Surface* dst, int x, int y, Surface* src, const Rect* srcRect,
                                                uint32_t flags);
}

namespace {

struct Blit {
  Surface* src;
  Rect from;
  Surface* dst;
  Rect to;
  bool keyed;
};

bool recording = false;
std::vector<Blit> recorded;

Rect Whole(const Surface* surface) { return {0, 0, surface->width, surface->height}; }

// Only blits that drew count; the others are refused before any pixel moves.
void Record(HRESULT answer, Surface* dst, const Rect& to, Surface* src, const Rect* from, bool keyed) {
  if (recording && answer == DD_OK) recorded.push_back({src, from != nullptr ? *from : Whole(src), dst, to, keyed});
}

}  // namespace

extern "C" HRESULT __wrap__Z3BltP7SurfacePK4RectS0_S3_j(Surface* dst, const Rect* dstRect, Surface* src,
                                                        const Rect* srcRect, uint32_t flags) {
  const HRESULT answer = __real__Z3BltP7SurfacePK4RectS0_S3_j(dst, dstRect, src, srcRect, flags);
  Record(answer, dst, dstRect != nullptr ? *dstRect : Whole(dst), src, srcRect, (flags & DDBLT_KEYSRC) != 0);
  return answer;
}

extern "C" HRESULT __wrap__Z7BltFastP7SurfaceiiS0_PK4Rectj(Surface* dst, int x, int y, Surface* src,
                                                           const Rect* srcRect, uint32_t flags) {
  const HRESULT answer = __real__Z7BltFastP7SurfaceiiS0_PK4Rectj(dst, x, y, src, srcRect, flags);
  if (answer == DD_OK) {
    const Rect from = srcRect != nullptr ? *srcRect : Whole(src);
    Record(answer, dst, {x, y, x + from.right - from.left, y + from.bottom - from.top}, src, &from,
           (flags & DDBLTFAST_SRCCOLORKEY) != 0);
  }
  return answer;
}

namespace {

constexpr int32_t kCapsules = kMaxPowerUps;

// Noise for the stress case: a keyed picture gets about half its pixels
// transparent, in runs of a pixel or two.
void FillWithNoise(Surface* surface, uint32_t seed) {
  uint32_t state = seed;
  for (uint16_t& pixel : surface->pixels) {
    state = state * 1664525u + 1013904223u;
    const uint16_t value = static_cast<uint16_t>(state >> 16);
    const bool hole = surface->hasColorKey && (state >> 29) < 4;
    pixel = hole ? surface->colorKey : static_cast<uint16_t>(value == surface->colorKey ? value ^ 1 : value);
  }
}

struct SdlPicture {
  SDL_Surface* plain = nullptr;
  SDL_Surface* keyed = nullptr;  // the same pixels with the key set
};

struct SdlBlit {
  SDL_Surface* src;
  SDL_Surface* dst;
  SDL_Rect from;
  SDL_Rect to;
};

struct RowCopy {
  const uint16_t* in;
  uint16_t* out;
  int inPitch;
  int outPitch;
  int width;
  int height;
};

struct Frame {
  GameState state;  // the record as the frame starts, pictures included
  uint32_t draws;
  std::vector<SdlBlit> sdlBlits;
  std::vector<RowCopy> rowCopies;
  SDL_Surface* sdlFront = nullptr;
};

SDL_Surface* CopyToSdl(const Surface* surface, bool keyed) {
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, surface->width, surface->height, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < surface->height; ++y) {
    std::memcpy(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch, surface->pixels.data() + y * surface->width,
                surface->width * sizeof(uint16_t));
  }
  if (keyed) SDL_SetColorKey(copy, SDL_TRUE, surface->colorKey);
  return copy;
}

// The play frame on the game's own pictures (or noise), recorded once, with its
// blits turned into the same list for SDL and for plain row copies.
Frame* MakeFrame(bool noise) {
  Frame* frame = new Frame;
  const PlaySnapshot& play = TypicalPlayFrames().front();
  RestorePlay(play);
  DirectDrawCreate(&game.directDraw);
  LoadImages();
  game.backBuffer = CreatePlainSurface(game.directDraw, kScreenWidth, kScreenHeight);
  game.frontSurface = CreatePlainSurface(game.directDraw, kScreenWidth, kScreenHeight);
  Surface* const pictures[] = {game.blankImage,     game.lettersImage,   game.numbersImage,  game.bricksImage,
                               game.ballImage,      game.ball2Image,     game.paddleImage,   game.powerUpImage,
                               game.backdropImage1, game.backdropImage2, game.backdropImage3};
  if (noise) {
    uint32_t seed = 1;
    for (Surface* picture : pictures) FillWithNoise(picture, seed++);
  }
  // Capsules made as brick hits make them, each fallen some way.
  for (PowerUp& capsule : game.powerUps) capsule.active = 0;
  for (int32_t n = 0; n < kCapsules; ++n) SpawnPowerUp(Rand() % kGridColumns, Rand() % kGridRows);
  for (PowerUp& capsule : game.powerUps) capsule.y += Rand() % 150;
  game.speedLevel = kTopSpeed;
  game.backdropSpeed = 3.0;
  game.paddleDrift = 2.5;
  frame->state = game;
  frame->draws = RandomState();

  recorded.clear();
  recording = true;
  DrawPlayScreen();
  recording = false;

  std::map<const Surface*, SdlPicture> sdl;
  SDL_Surface* back = CopyToSdl(game.backBuffer, false);
  frame->sdlFront = CopyToSdl(game.frontSurface, false);
  sdl[game.backBuffer].plain = back;
  sdl[game.frontSurface].plain = frame->sdlFront;
  for (Surface* picture : pictures) {
    sdl[picture].plain = CopyToSdl(picture, false);
    if (picture->hasColorKey) sdl[picture].keyed = CopyToSdl(picture, true);
  }
  for (const Blit& blit : recorded) {
    const SdlPicture& src = sdl.at(blit.src);
    const int w = blit.from.right - blit.from.left;
    const int h = blit.from.bottom - blit.from.top;
    frame->sdlBlits.push_back({blit.keyed && src.keyed != nullptr ? src.keyed : src.plain,
                               sdl.at(blit.dst).plain,
                               {blit.from.left, blit.from.top, w, h},
                               {blit.to.left, blit.to.top, w, h}});
    frame->rowCopies.push_back({blit.src->pixels.data() + blit.from.top * blit.src->width + blit.from.left,
                                blit.dst->pixels.data() + blit.to.top * blit.dst->width + blit.to.left, blit.src->width,
                                blit.dst->width, w, h});
  }
  return frame;
}

void ComposeThroughSdl(Frame& frame) {
  for (SdlBlit& blit : frame.sdlBlits) {
    SDL_Rect to = blit.to;  // SDL writes the clipped rectangle back
    SDL_BlitSurface(blit.src, &blit.from, blit.dst, &to);
  }
}

void CopyRows(const Frame& frame) {
  for (const RowCopy& copy : frame.rowCopies) {
    for (int row = 0; row < copy.height; ++row) {
      std::memcpy(copy.out + row * copy.outPitch, copy.in + row * copy.inPitch, copy.width * sizeof(uint16_t));
    }
  }
}

void StartFrame(const Frame& frame) {
  game = frame.state;
  SeedRandom(frame.draws);
}

// All three in turn, from the same state every time.
void ComposeAgainstSdl(benchmark::State& state, bool noise) {
  static Frame* frames[2] = {};
  Frame*& made = frames[noise ? 1 : 0];
  if (made == nullptr) made = MakeFrame(noise);
  Frame& frame = *made;

  // The blits replayed must draw what the blitter drew, pixel for pixel.
  StartFrame(frame);
  DrawPlayScreen();
  ComposeThroughSdl(frame);
  if (recorded.size() != frame.sdlBlits.size() ||
      std::memcmp(frame.sdlFront->pixels, game.frontSurface->pixels.data(),
                  game.frontSurface->pixels.size() * sizeof(uint16_t)) != 0) {
    state.SkipWithError("SDL drew another frame from the recorded blits");
    return;
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration ours{};
  Clock::duration theirs{};
  Clock::duration floor{};
  int64_t runs = 0;
  for (auto _ : state) {
    StartFrame(frame);
    const Clock::time_point start = Clock::now();
    DrawPlayScreen();
    const Clock::time_point drawn = Clock::now();
    ComposeThroughSdl(frame);
    const Clock::time_point composed = Clock::now();
    CopyRows(frame);
    const Clock::time_point copied = Clock::now();
    ours += drawn - start;
    theirs += composed - drawn;
    floor += copied - composed;
    ++runs;
    benchmark::DoNotOptimize(game.frontSurface->pixels.data());
  }
  const auto perFrame = [runs](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(runs);
  };
  state.counters["blits"] = static_cast<double>(frame.sdlBlits.size());
  state.counters["ours_ms"] = perFrame(ours);
  state.counters["sdl_ms"] = perFrame(theirs);
  state.counters["floor_ms"] = perFrame(floor);
  state.counters["sdl_over_ours"] = perFrame(theirs) / perFrame(ours);
  state.counters["ours_over_floor"] = perFrame(ours) / perFrame(floor);
}

void BM_PlayFrame(benchmark::State& state) { ComposeAgainstSdl(state, false); }
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlayFrameRandomPixelStress(benchmark::State& state) { ComposeAgainstSdl(state, true); }
BENCHMARK(BM_PlayFrameRandomPixelStress)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
