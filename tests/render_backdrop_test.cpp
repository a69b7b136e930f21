// The backdrop's scroll positions, its wraps, and where each layer lands.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "render/backdrop.h"
#include "render_surfaces.h"

namespace {

class RenderBackdrop : public ::testing::Test {
 protected:
  void SetUp() override {
    game = GameState{};
    game.backBuffer = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    game.backdropImage1 = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    game.backdropImage2 = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    game.backdropImage3 = surfaces.MakeFilled(kScreenWidth, kScreenHeight, 0);
    for (Surface* image : {game.backdropImage1, game.backdropImage2, game.backdropImage3}) KeyBlack(image);
  }
  void TearDown() override { game = GameState{}; }

  // Holds every layer still for one frame at these offsets.
  static void PlaceLayer(int layer, double x, double y) {
    game.backdropSpeed = 0.0;
    game.paddleDrift = 0.0;
    game.layerPosX[layer] = x;
    game.layerPosY[layer] = y;
  }

  TestSurfaces surfaces;
};

// A pattern that tells image pixels apart along both axes and is never the key.
uint16_t Pattern(int u, int v) { return static_cast<uint16_t>(1 + u + (v % 97) * 640); }

TEST_F(RenderBackdrop, FirstMenuFrameWrapsEveryLayerToTheTop) {
  game.backdropSpeed = 1.0;
  DrawBackdrop();
  for (int n = 0; n < kBackdropLayers; ++n) {
    EXPECT_EQ(game.layerPosY[n], 0.0);
    EXPECT_EQ(game.layerOffsetY[n], 0);
    EXPECT_EQ(game.layerPosX[n], 480.0);
    EXPECT_EQ(game.layerOffsetX[n], 480);
  }
}

TEST_F(RenderBackdrop, VerticalWrapDropsWhatPassedTheEdge) {
  // Layer 1 moves by the speed, layer 2 by twice and layer 3 by three times.
  game.backdropSpeed = 1.0;
  game.layerPosY[0] = 478.0;  // +1: 479, stays
  game.layerPosY[1] = 478.0;  // +2: lands on 480 and is kept a frame
  game.layerPosY[2] = 479.0;  // +3: 482 wraps to 0, the 2 pixels past are dropped
  DrawBackdrop();
  EXPECT_EQ(game.layerOffsetY[0], 479);
  EXPECT_EQ(game.layerOffsetY[1], 480);
  EXPECT_EQ(game.layerPosY[1], 480.0);
  EXPECT_EQ(game.layerOffsetY[2], 0);
  EXPECT_EQ(game.layerPosY[2], 0.0);
  DrawBackdrop();
  EXPECT_EQ(game.layerOffsetY[1], 0);
  EXPECT_EQ(game.layerPosY[2], 3.0);
}

TEST_F(RenderBackdrop, SidewaysDriftFollowsThePaddleAndWrapsBelowZero) {
  game.backdropSpeed = 0.0;
  game.paddleDrift = -1.0;
  game.layerPosX[0] = 0.1;
  DrawBackdrop();
  EXPECT_NEAR(game.layerPosX[0], -0.1, 1e-12);
  EXPECT_EQ(game.layerOffsetX[0], 0);  // truncation toward zero: no wrap yet
  for (int frame = 0; frame < 4; ++frame) DrawBackdrop();
  EXPECT_NEAR(game.layerPosX[0], -0.9, 1e-12);
  DrawBackdrop();
  EXPECT_EQ(game.layerOffsetX[0], 640);
  EXPECT_EQ(game.layerPosX[0], 640.0);

  game.paddleDrift = 10.0;
  game.layerPosX[0] = game.layerPosX[2] = 100.0;
  DrawBackdrop();
  EXPECT_NEAR(game.layerPosX[0], 102.0, 1e-12);
  EXPECT_NEAR(game.layerPosX[2], 112.0, 1e-12);

  game.layerPosX[1] = 632.0;  // +8: exactly 640, kept; the next frame passes it
  DrawBackdrop();
  EXPECT_EQ(game.layerOffsetX[1], 640);
  DrawBackdrop();
  EXPECT_EQ(game.layerOffsetX[1], 0);
  EXPECT_EQ(game.layerPosX[1], 0.0);
}

TEST_F(RenderBackdrop, LayerIsDrawnShiftedWithWrapAround) {
  for (int v = 0; v < kScreenHeight; ++v) {
    for (int u = 0; u < kScreenWidth; ++u) game.backdropImage1->pixels[v * kScreenWidth + u] = Pattern(u, v);
  }
  struct Offsets {
    int x, y;
  };
  for (Offsets o : {Offsets{0, 0}, Offsets{640, 480}, Offsets{0, 200}, Offsets{639, 480}, Offsets{100, 30}}) {
    SCOPED_TRACE(testing::Message() << "X " << o.x << " Y " << o.y);
    game.backBuffer->pixels.assign(game.backBuffer->pixels.size(), 0);
    PlaceLayer(0, o.x, o.y);
    DrawBackdrop();
    std::vector<uint16_t> expected(game.backBuffer->pixels.size());
    for (int v = 0; v < kScreenHeight; ++v) {
      for (int u = 0; u < kScreenWidth; ++u) {
        expected[((v + o.y) % kScreenHeight) * kScreenWidth + (u + o.x) % kScreenWidth] = Pattern(u, v);
      }
    }
    ASSERT_EQ(game.backBuffer->pixels, expected);
  }
  // X 100, Y 30: the image's bottom-right corner lands at the top-left, its top-left at (100, 30).
  EXPECT_EQ(PixelAt(game.backBuffer, 0, 0), Pattern(540, 450));
  EXPECT_EQ(PixelAt(game.backBuffer, 99, 29), Pattern(639, 479));
}

TEST_F(RenderBackdrop, NearerLayersCoverFartherOnesExceptWhereKeyed) {
  game.backdropImage1->pixels.assign(game.backdropImage1->pixels.size(), 1);
  game.backdropImage2->pixels.assign(game.backdropImage2->pixels.size(), 2);
  game.backdropImage3->pixels[5] = 3;  // one opaque pixel in the near layer
  game.backdropImage2->pixels[6] = 0;  // one transparent pixel in the middle layer
  for (int n = 0; n < kBackdropLayers; ++n) PlaceLayer(n, 0.0, 0.0);
  DrawBackdrop();
  EXPECT_EQ(PixelAt(game.backBuffer, 5, 0), 3);
  EXPECT_EQ(PixelAt(game.backBuffer, 6, 0), 1);
  EXPECT_EQ(PixelAt(game.backBuffer, 7, 0), 2);
}

}  // namespace
