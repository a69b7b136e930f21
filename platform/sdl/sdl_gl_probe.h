// The name of the GL renderer the X display ($DISPLAY) offers, as GL reports
// it; asked without loading GL into this process. False when no GL context
// could be made there, the asking crashed, or no answer came within 3 s; the
// asking never outlives the game.
#pragma once
#include <cstddef>

bool ReadX11GlRendererName(char* name, size_t size);

// Sets the asking going ahead of ReadX11GlRendererName, which then only
// collects the answer: at the start of the process, the child runs during
// the start-up's first pause. Without it ReadX11GlRendererName asks itself.
void StartX11GlProbe();
// Ends an asking whose answer is not wanted (the player named a renderer).
void ForgetX11GlProbe();
