// The start of the process on SDL: the game, run as one blocking call.
#include <cstdlib>

#include "platform/game_entry.h"
#include "platform/sdl/sdl_gl_probe.h"

int main() {
  // Which GL the display offers is asked while start-up pauses, unless the
  // player has named a renderer.
  if (std::getenv("SDL_RENDER_DRIVER") == nullptr) StartX11GlProbe();
  return GameMain();
}
