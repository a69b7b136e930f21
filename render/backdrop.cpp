// Three picture layers scrolled with wrap-around; the far layer moves slowest.
#include "render/backdrop.h"

#include "core/game_state.h"

namespace {

constexpr double kDriftRate[kBackdropLayers] = {0.2, 0.8, 1.2};
constexpr double kFallRate[kBackdropLayers] = {1.0, 2.0, 3.0};

Surface* LayerImage(int layer) {
  Surface* const images[kBackdropLayers] = {game.backdropImage1, game.backdropImage2, game.backdropImage3};
  return images[layer];
}

// The picture shifted right by x and down by y, the part pushed past an edge
// coming back in at the opposite one. At x or y on an edge some of the four
// rectangles are empty and draw nothing.
void DrawLayer(Surface* image, int32_t x, int32_t y) {
  const Rect pieces[4][2] = {
      {{0, 0, x, y}, {kScreenWidth - x, kScreenHeight - y, kScreenWidth, kScreenHeight}},
      {{x, 0, kScreenWidth, y}, {0, kScreenHeight - y, kScreenWidth - x, kScreenHeight}},
      {{0, y, x, kScreenHeight}, {kScreenWidth - x, 0, kScreenWidth, kScreenHeight - y}},
      {{x, y, kScreenWidth, kScreenHeight}, {0, 0, kScreenWidth - x, kScreenHeight - y}},
  };
  for (const auto& piece : pieces) Blt(game.backBuffer, &piece[0], image, &piece[1], DDBLT_KEYSRC);
}

}  // namespace

void DrawBackdrop() {
  for (int n = 0; n < kBackdropLayers; ++n) game.layerPosX[n] += game.paddleDrift * kDriftRate[n];
  for (int n = 0; n < kBackdropLayers; ++n) game.layerPosY[n] += game.backdropSpeed * kFallRate[n];
  for (int n = 0; n < kBackdropLayers; ++n) {
    game.layerOffsetY[n] = static_cast<int32_t>(game.layerPosY[n]);
    game.layerOffsetX[n] = static_cast<int32_t>(game.layerPosX[n]);
  }

  // Each wrap lands exactly on the edge, dropping what went past it.
  for (int n = 0; n < kBackdropLayers; ++n) {
    if (game.layerOffsetY[n] < 0) {
      game.layerOffsetY[n] = kScreenHeight;
      game.layerPosY[n] = kScreenHeight;
    }
  }
  for (int n = 0; n < kBackdropLayers; ++n) {
    if (game.layerOffsetY[n] > kScreenHeight) {
      game.layerOffsetY[n] = 0;
      game.layerPosY[n] = 0.0;
    }
  }
  for (int n = 0; n < kBackdropLayers; ++n) {
    if (game.layerOffsetX[n] < 0) {
      game.layerOffsetX[n] = kScreenWidth;
      game.layerPosX[n] = kScreenWidth;
    }
  }
  for (int n = 0; n < kBackdropLayers; ++n) {
    if (game.layerOffsetX[n] > kScreenWidth) {
      game.layerOffsetX[n] = 0;
      game.layerPosX[n] = 0.0;
    }
  }

  for (int n = 0; n < kBackdropLayers; ++n) DrawLayer(LayerImage(n), game.layerOffsetX[n], game.layerOffsetY[n]);
}
