// The name of the GL renderer the X display ($DISPLAY) offers, as GL reports
// it; asked without loading GL into this process. False when no GL context
// could be made there, the asking crashed, or no answer came within 3 s; the
// asking never outlives the game.
#pragma once
#include <cstddef>

bool ReadX11GlRendererName(char* name, size_t size);
