// The frame's 565 pixels widened to the RGBA bytes a canvas takes. Called by
// the web display for each row of a finished frame; the row may be any width.
#pragma once

#include <cstdint>

// Widens each channel by repeating its top bits, so black stays black and
// white white: bytes R, G, B, A (opaque) in memory order.
void WidenRowToCanvas(const uint16_t* from, uint32_t* to, int width);
