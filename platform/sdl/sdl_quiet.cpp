// QuietLibraries: only the game's own words reach the terminal. Two of the libraries under SDL
// print on their own when there is nothing for them to open: the sound
// library a dozen lines on a machine without a sound card, the Wayland client
// one line when no session is running. SDL already tells the game that each
// failed, and the game says what it means to the player.
#include <alsa/asoundlib.h>
#include <wayland-client-core.h>

#include <cstdarg>

#include "platform/sdl/sdl_host.h"

namespace {

void IgnoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreWaylandMessage(const char*, va_list) {}

}  // namespace

void QuietSdlLibraries() {
  static bool quiet = false;
  if (quiet) return;
  quiet = true;
  snd_lib_error_set_handler(IgnoreSoundLibraryError);
  wl_log_set_handler_client(IgnoreWaylandMessage);
}
