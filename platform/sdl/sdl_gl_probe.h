// The name of the GL renderer the X display ($DISPLAY) offers, as GL reports
// it; asked without loading GL into this process. False, with an empty name,
// when no GL context could be made there.
#pragma once
#include <cstddef>

bool ReadX11GlRendererName(char* name, size_t size);
