// The ground every screen is drawn on: the blank tiles and the three scrolling
// backdrop layers.
#pragma once

// Covers the back buffer with the blank tile.
void DrawBackgroundTiles();
void DrawBackdrop();
