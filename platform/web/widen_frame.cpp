// Built with wasm's 128-bit vectors: the page's own share of each frame is
// mostly this widening, and the scalar loop costs ten times as much. The page
// checks for the vectors before it loads the game.
#include "platform/web/widen_frame.h"

#include "platform/shared/widen_pixels.h"

void WidenRowToCanvas(const uint16_t* from, uint32_t* to, int width) {
  WidenSpans<kNarrow, PixelBytes::RedFirst>(from, to, width);
}
