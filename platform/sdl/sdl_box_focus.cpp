// Keyboard focus for the error box on X11. The game window holds the focus
// when a box appears, and with no window manager to move it the box never
// hears Return or Escape. A short-lived thread, on a display connection of its
// own, waits for the box's window and gives it the focus.
#include "platform/sdl/sdl_box_focus.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kAttempts = 100;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

::Window FindNamed(Display* display, ::Window window, const char* name, int depth) {
  // SDL names the box in UTF-8, which XFetchName does not read; the bytes of
  // an ASCII caption are the same either way.
  XTextProperty title;
  if (XGetWMName(display, window, &title) != 0 && title.value != nullptr) {
    bool match = title.nitems == std::strlen(name) && std::memcmp(title.value, name, title.nitems) == 0;
    XFree(title.value);
    if (match) return window;
  }
  if (depth == 0) return 0;
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned i = count; i-- > 0 && found == 0;) found = FindNamed(display, children[i], name, depth - 1);
    if (children != nullptr) XFree(children);
  }
  return found;
}

void FocusWhenShown(std::string caption) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ::Window box = FindNamed(display, DefaultRootWindow(display), caption.c_str(), 2);
    XWindowAttributes attributes;
    if (box != 0 && XGetWindowAttributes(display, box, &attributes) != 0 && attributes.map_state == IsViewable) {
      XRaiseWindow(display, box);
      XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
      XSync(display, False);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  XCloseDisplay(display);
}

}  // namespace

// The thread's display connection is its own and is used by it alone, so Xlib
// needs no thread set-up (which would have had to come before SDL's).
void FocusMessageBoxWhenShown(const char* caption) { std::thread(FocusWhenShown, std::string(caption)).detach(); }
