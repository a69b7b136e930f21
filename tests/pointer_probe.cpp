// Reads what the X pointer looks like where it is now, as the screen shows it:
// the cursor image's size and how many of its pixels are not fully transparent.
// Used by the real-display tests to see whether a system pointer shows.
//   pointer_probe   (on $DISPLAY; prints "W H VISIBLE", exits 1 without XFixes)
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) return 1;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 1;
  int visible = 0;
  // The pixels are 32-bit ARGB held in longs.
  for (int i = 0; i < image->width * image->height; ++i) visible += (image->pixels[i] >> 24 & 0xFF) != 0;
  std::printf("%d %d %d\n", image->width, image->height, visible);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
