// One busy play frame (every brick, 100 balls, 50 capsules with labels, the
// status line and the copy to the screen) composed by our blitter, against the
// same blits done by SDL_BlitSurface on RGB565 surfaces in the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/game_state.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "render/play_screen.h"

namespace {

// A picture with about half its pixels transparent in small irregular runs,
// like glyphs and backdrop art.
void FillPicture(Surface* surface, uint32_t seed, bool withHoles) {
  uint32_t state = seed;
  for (uint16_t& pixel : surface->pixels) {
    state = state * 1664525u + 1013904223u;
    const uint16_t value = static_cast<uint16_t>(state >> 16);
    pixel = withHoles && (state >> 29) < 4 ? 0 : static_cast<uint16_t>(value | 1);
  }
}

Surface* MakePicture(DirectDraw* directDraw, int width, int height, uint32_t seed, bool keyed) {
  Surface* surface = CreatePlainSurface(directDraw, width, height);
  FillPicture(surface, seed, keyed);
  if (keyed) {
    const ColorKey key{0, 0};
    SetColorKey(surface, DDCKEY_SRCBLT, &key);
  }
  return surface;
}

const char* const kLabels[] = {"BALLS+2", "BALLS+5", "FASTER", "SLOWER", "D-BALL", "LIFE"};

void SetUpBusyFrame() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  DirectDraw* directDraw = nullptr;
  DirectDrawCreate(&directDraw);
  game.directDraw = directDraw;
  game.backBuffer = MakePicture(directDraw, 640, 480, 1, false);
  game.frontSurface = MakePicture(directDraw, 640, 480, 2, false);
  game.blankImage = MakePicture(directDraw, 32, 32, 3, false);
  game.lettersImage = MakePicture(directDraw, 752, 80, 4, true);
  game.numbersImage = MakePicture(directDraw, 40, 80, 5, true);
  game.bricksImage = MakePicture(directDraw, 64, 160, 6, false);
  game.ballImage = MakePicture(directDraw, 8, 8, 7, true);
  game.ball2Image = MakePicture(directDraw, 8, 8, 8, true);
  game.paddleImage = MakePicture(directDraw, 64, 16, 9, false);
  game.powerUpImage = MakePicture(directDraw, 64, 16, 10, true);
  game.backdropImage1 = MakePicture(directDraw, 640, 480, 11, true);
  game.backdropImage2 = MakePicture(directDraw, 640, 480, 12, true);
  game.backdropImage3 = MakePicture(directDraw, 640, 480, 13, true);

  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) game.bricks[column][row] = 1 + (column + row) % 10;
  }
  game.ballCount = kMaxBalls;
  for (int slot = 0; slot < kMaxBalls; ++slot) {
    game.balls.active[slot] = 1;
    game.balls.piercing[slot] = slot % 7 == 0;
    game.balls.x[slot] = 8 + (slot * 37) % 620;
    game.balls.y[slot] = 330 + (slot * 13) % 110;
  }
  for (int slot = 0; slot < kMaxPowerUps; ++slot) {
    PowerUp& capsule = game.powerUps[slot];
    capsule.active = 1;
    capsule.x = (slot * 53) % 576;
    capsule.y = 20.0 + (slot * 29) % 440;
    std::strcpy(capsule.label, kLabels[slot % 6]);
  }
  game.level = 27;
  game.lives = 4;
  game.score = 1234567;
  game.speedLevel = 7;
  game.backdropSpeed = 3.0;
  game.paddleDrift = 2.5;
  SeedRandom(1);
}

// --- The same frame through SDL ---

struct SdlBlit {
  SDL_Surface* src;
  SDL_Rect from;
  SDL_Rect to;
};

struct SdlFrame {
  std::vector<SDL_Surface*> surfaces;
  SDL_Surface* back = nullptr;
  SDL_Surface* front = nullptr;
  std::vector<SdlBlit> blits;
};

SDL_Surface* CopyToSdl(SdlFrame* frame, const Surface* surface) {
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, surface->width, surface->height, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < surface->height; ++y) {
    std::memcpy(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch, surface->pixels.data() + y * surface->width,
                surface->width * sizeof(uint16_t));
  }
  if (surface->hasColorKey) SDL_SetColorKey(copy, SDL_TRUE, surface->colorKey);
  frame->surfaces.push_back(copy);
  return copy;
}

// The blits a play frame issues, with those our contract refuses (cells past
// an edge, empty backdrop pieces) left out, since SDL would clip and draw them.
void AddBlit(SdlFrame* frame, SDL_Surface* src, const Rect& from, int x, int y) {
  const int w = from.right - from.left;
  const int h = from.bottom - from.top;
  if (w <= 0 || h <= 0 || from.left < 0 || from.top < 0 || from.right > src->w || from.bottom > src->h) return;
  if (x < 0 || y < 0 || x + w > 640 || y + h > 480) return;
  frame->blits.push_back({src, {from.left, from.top, w, h}, {x, y, w, h}});
}

void AddText(SdlFrame* frame, SDL_Surface* letters, const char* text, int x, int y, int row) {
  for (int i = 0; text[i] != '\0'; ++i) {
    const int code = static_cast<signed char>(text[i]);
    AddBlit(frame, letters, {(code - 33) * 8, (row - 1) * 8, (code - 33) * 8 + 8, row * 8}, x + 8 * i, y);
  }
}

void AddNumber(SdlFrame* frame, SDL_Surface* digits, int value, int x, int y, int row) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  for (int i = 0; text[i] != '\0'; ++i) {
    const int d = text[i] - '0';
    AddBlit(frame, digits, {d * 4, (row - 1) * 8, d * 4 + 4, row * 8}, x + 4 * i, y);
  }
}

SdlFrame& BuildSdlFrame() {
  static SdlFrame frame;
  if (frame.back != nullptr) return frame;
  SetUpBusyFrame();
  frame.back = CopyToSdl(&frame, game.backBuffer);
  frame.front = CopyToSdl(&frame, game.frontSurface);
  SDL_Surface* blank = CopyToSdl(&frame, game.blankImage);
  SDL_Surface* letters = CopyToSdl(&frame, game.lettersImage);
  SDL_Surface* digits = CopyToSdl(&frame, game.numbersImage);
  SDL_Surface* bricks = CopyToSdl(&frame, game.bricksImage);
  SDL_Surface* ball = CopyToSdl(&frame, game.ballImage);
  SDL_Surface* ball2 = CopyToSdl(&frame, game.ball2Image);
  SDL_Surface* paddle = CopyToSdl(&frame, game.paddleImage);
  SDL_Surface* capsule = CopyToSdl(&frame, game.powerUpImage);
  SDL_Surface* layers[3] = {CopyToSdl(&frame, game.backdropImage1), CopyToSdl(&frame, game.backdropImage2),
                            CopyToSdl(&frame, game.backdropImage3)};
  // The capsules' key is what makes them transparent; balls go opaque.
  SDL_SetColorKey(ball, SDL_FALSE, 0);
  SDL_SetColorKey(ball2, SDL_FALSE, 0);

  for (int x = 0; x <= 640; x += 32) {
    for (int y = 0; y <= 480; y += 32) AddBlit(&frame, blank, {0, 0, 32, 32}, x, y);
  }
  const int offsets[3][2] = {{200, 100}, {333, 250}, {17, 401}};
  for (int n = 0; n < 3; ++n) {
    const int X = offsets[n][0];
    const int Y = offsets[n][1];
    AddBlit(&frame, layers[n], {640 - X, 480 - Y, 640, 480}, 0, 0);
    AddBlit(&frame, layers[n], {0, 480 - Y, 640 - X, 480}, X, 0);
    AddBlit(&frame, layers[n], {640 - X, 0, 640, 480 - Y}, 0, Y);
    AddBlit(&frame, layers[n], {0, 0, 640 - X, 480 - Y}, X, Y);
  }
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      const int strip = game.bricks[column][row] - 1;
      AddBlit(&frame, bricks, {0, strip * 16, 64, strip * 16 + 16}, column * 64, row * 16);
    }
  }
  for (int slot = 0; slot < game.ballCount; ++slot) {
    AddBlit(&frame, game.balls.piercing[slot] ? ball2 : ball, {0, 0, 8, 8}, game.balls.x[slot], game.balls.y[slot]);
  }
  AddBlit(&frame, paddle, {0, 0, 64, 16}, game.paddleX, game.paddleY);
  AddText(&frame, letters, "LEVEL:", 20, 4, 1);
  AddNumber(&frame, digits, game.level, 70, 4, 2);
  AddText(&frame, letters, "LIVES:", 100, 4, 1);
  AddNumber(&frame, digits, game.lives, 150, 4, 2);
  AddText(&frame, letters, "F1-MENU ESC-QUIT", 256, 4, 1);
  AddText(&frame, letters, "SCORE:", 550, 4, 1);
  AddNumber(&frame, digits, game.score, 600, 4, 2);
  AddText(&frame, letters, "SPEED:", 430, 4, 1);
  AddText(&frame, letters, "FASTEST", 480, 4, 2);
  for (const PowerUp& p : game.powerUps) {
    const int y = static_cast<int>(p.y);
    AddBlit(&frame, capsule, {0, 0, 64, 16}, p.x, y);
    AddText(&frame, letters, p.label, p.x + 32 - 4 * static_cast<int>(std::strlen(p.label)), y + 4, 1);
  }
  return frame;
}

void ComposeSdlFrame(SdlFrame& frame) {
  for (SdlBlit& blit : frame.blits) {
    SDL_Rect to = blit.to;  // SDL writes the clipped rectangle back
    SDL_BlitSurface(blit.src, &blit.from, frame.back, &to);
  }
  SDL_Rect whole{0, 0, 640, 480};
  SDL_Rect to = whole;
  SDL_BlitSurface(frame.back, &whole, frame.front, &to);
}

void BM_PlayFrameOurBlitter(benchmark::State& state) {
  SetUpBusyFrame();
  for (auto _ : state) {
    DrawPlayScreen();
    benchmark::DoNotOptimize(game.frontSurface->pixels.data());
  }
}
BENCHMARK(BM_PlayFrameOurBlitter)->Unit(benchmark::kMillisecond);

void BM_PlayFrameSdlBlitSurface(benchmark::State& state) {
  SdlFrame& frame = BuildSdlFrame();
  for (auto _ : state) {
    ComposeSdlFrame(frame);
    benchmark::DoNotOptimize(frame.front->pixels);
  }
  state.counters["blits"] = static_cast<double>(frame.blits.size() + 1);
}
BENCHMARK(BM_PlayFrameSdlBlitSurface)->Unit(benchmark::kMillisecond);

// Both in turn, so the ratio comes from one stretch of machine time.
void BM_PlayFrameRatio(benchmark::State& state) {
  SdlFrame& frame = BuildSdlFrame();
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{};
  Clock::duration theirs{};
  int64_t frames = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DrawPlayScreen();
    const Clock::time_point middle = Clock::now();
    ComposeSdlFrame(frame);
    theirs += Clock::now() - middle;
    ours += middle - start;
    ++frames;
  }
  const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(frames);
  const double theirsMs = std::chrono::duration<double, std::milli>(theirs).count() / static_cast<double>(frames);
  state.counters["ours_ms"] = oursMs;
  state.counters["sdl_ms"] = theirsMs;
  state.counters["ratio"] = oursMs / theirsMs;
}
BENCHMARK(BM_PlayFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
