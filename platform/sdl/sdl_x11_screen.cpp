// ScreenSizeFollowed: the root window's changes of size, read through SDL's
// own connection as window-system events.
#include "platform/sdl/sdl_x11_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// Follows the X root window's size over SDL's own display connection. WatchX11ScreenSize has to
// succeed before IsX11ScreenResize can expect root ConfigureNotify events, while ReadX11ScreenSize
// queries the server directly and needs no watch. Both write the size only when they return true.
bool X11Of(SDL_Window* window, SDL_SysWMinfo* info) {
  // SDL_GetWindowWMInfo checks this version, so it must be filled in first.
  SDL_VERSION(&info->version);
  return window != nullptr && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool WatchX11ScreenSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Of(window, &info)) return false;
  Display* display = info.info.x11.display;
  const ::Window root = DefaultRootWindow(display);
  // Added to whatever SDL itself asked of the root window.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, root, &attributes) == 0) return false;
  // XSelectInput replaces this connection's whole mask for the window, so passing
  // StructureNotifyMask alone would drop the events already selected.
  XSelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
  // SDL leaves this event type disabled by default.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool IsX11ScreenResize(const SDL_Event& event, int* width, int* height) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  // ConfigureNotify also arrives for ordinary windows; only the root's carries the screen size.
  if (x.type != ConfigureNotify || x.xconfigure.window != DefaultRootWindow(x.xconfigure.display)) return false;
  *width = x.xconfigure.width;
  *height = x.xconfigure.height;
  return true;
}

bool ReadX11ScreenSize(SDL_Window* window, int* width, int* height) {
  SDL_SysWMinfo info;
  if (!X11Of(window, &info)) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  // Zero means the request failed, and the outputs stay untouched.
  if (XGetGeometry(info.info.x11.display, DefaultRootWindow(info.info.x11.display), &root, &x, &y, &w, &h, &border,
                   &depth) == 0)
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}
