// The display device and the thirteen pictures.
#pragma once
#include <cstdint>

#include "platform/shared/gdi.h"
#include "platform/shared/surface.h"

// Drawing code blits to game.backBuffer first and calls PresentFrame last, as DrawPlayScreen and
// EndFrontEndFrame do, so later drawing misses that frame.
int InitDirectDraw();
Surface* LoadBitmapSurface(DirectDraw* directDraw, const char* fileName, int width, int height);
uint32_t MatchSurfaceColor(Surface* surface, COLORREF colour);
HRESULT SetSurfaceColorKey(Surface* surface, COLORREF colour);
void LoadImages();
void RestoreSurfaces();
void PresentFrame();
