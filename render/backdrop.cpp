// The ground every screen is drawn on: blank tiles, then three picture layers
// scrolled with wrap-around, the far layer slowest.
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

// Each wrap lands exactly on the edge, dropping what went past it.
void WrapLayerOffset(int32_t* offset, double* position, int32_t edge) {
  if (*offset < 0) {
    *offset = edge;
    *position = edge;
  } else if (*offset > edge) {
    *offset = 0;
    *position = 0.0;
  }
}

}  // namespace

void DrawBackgroundTiles() {
  // The bounds include 640 and 480 on purpose: those tiles lie off the back
  // buffer and draw nothing, so the screen is covered whatever the tile size.
  for (int32_t x = 0; x <= kScreenWidth; x += game.tileWidth) {
    for (int32_t y = 0; y <= kScreenHeight; y += game.tileHeight) {
      BltFast(game.backBuffer, x, y, game.blankImage, &BlankTileRect, DDBLTFAST_NOCOLORKEY);
    }
  }
}

void DrawBackdrop() {
  for (int n = 0; n < kBackdropLayers; ++n) {
    game.layerPosX[n] += game.paddleDrift * kDriftRate[n];
    game.layerPosY[n] += game.backdropSpeed * kFallRate[n];
    game.layerOffsetY[n] = static_cast<int32_t>(game.layerPosY[n]);
    game.layerOffsetX[n] = static_cast<int32_t>(game.layerPosX[n]);
    WrapLayerOffset(&game.layerOffsetY[n], &game.layerPosY[n], kScreenHeight);
    WrapLayerOffset(&game.layerOffsetX[n], &game.layerPosX[n], kScreenWidth);
    DrawLayer(LayerImage(n), game.layerOffsetX[n], game.layerOffsetY[n]);
  }
}
