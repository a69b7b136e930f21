// Placeholder until this subsystem lands.
#include "render/display.h"

int InitDirectDraw() { return 1; } // {}
Surface* LoadBitmapSurface(DirectDraw*, const char*, int, int) { return nullptr; } // {}
uint32_t MatchSurfaceColor(Surface*, COLORREF) { return 0; } // {}
HRESULT SetSurfaceColorKey(Surface*, COLORREF) { return 0; } // {}
void LoadImages() {}
void RestoreSurfaces() {}
void PresentFrame() {}
