// The window-surface present on X11 without a round trip: the frame is drawn
// into an image in memory shared with the X server and put on the window with
// no reply asked for. SDL's own window surface waits for the server after
// every put, and the library allocates for each reply; a frame here makes no
// heap call at all.
#include "platform/sdl/sdl_x11_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

struct SharedImage {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  Visual* visual = nullptr;  // the window's own, which the image must match
  int depth = 0;
};

SharedImage shared;
bool attachFailed = false;

int NoteAttachFailure(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

void ForgetImage() {
  if (shared.image == nullptr) return;
  XShmDetach(shared.display, &shared.segment);
  XSync(shared.display, False);  // the server lets go before the memory goes
  shmdt(shared.segment.shmaddr);
  shared.image->data = nullptr;  // not the library's to free
  XDestroyImage(shared.image);
  shared.image = nullptr;
}

bool MakeImage(int width, int height) {
  XImage* image = XShmCreateImage(shared.display, shared.visual, static_cast<unsigned>(shared.depth), ZPixmap, nullptr,
                                  &shared.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return false;
  // Our pixels are 32-bit 0xAARRGGBB words.
  if (image->bits_per_pixel != 32 || image->red_mask != 0xFF0000 || image->green_mask != 0xFF00 ||
      image->blue_mask != 0xFF || image->byte_order != LSBFirst) {
    XDestroyImage(image);
    return false;
  }
  shared.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (shared.segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  shared.segment.shmaddr = image->data = static_cast<char*>(shmat(shared.segment.shmid, nullptr, 0));
  shared.segment.readOnly = False;
  // A server that cannot share memory with us (a remote one) refuses the
  // attach with an error; it is asked once, here, with a reply.
  attachFailed = false;
  XSync(shared.display, False);
  XErrorHandler previous = XSetErrorHandler(NoteAttachFailure);
  const bool attached = XShmAttach(shared.display, &shared.segment) != 0;
  XSync(shared.display, False);
  XSetErrorHandler(previous);
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
  if (!attached || attachFailed || image->data == reinterpret_cast<char*>(-1)) {
    if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  shared.image = image;
  return true;
}

}  // namespace

bool OpenX11Present(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  shared.display = info.info.x11.display;
  shared.window = info.info.x11.window;
  XWindowAttributes attributes;
  if (!XShmQueryExtension(shared.display) || XGetWindowAttributes(shared.display, shared.window, &attributes) == 0)
    return false;
  shared.visual = attributes.visual;
  shared.depth = attributes.depth;
  shared.gc = XCreateGC(shared.display, shared.window, 0, nullptr);
  return shared.gc != nullptr;
}

uint8_t* X11PresentPixels(int width, int height, int* pitch) {
  if (shared.gc == nullptr) return nullptr;
  if (shared.image != nullptr && (shared.image->width != width || shared.image->height != height)) ForgetImage();
  if (shared.image == nullptr && !MakeImage(width, height)) return nullptr;
  *pitch = shared.image->bytes_per_line;
  return reinterpret_cast<uint8_t*>(shared.image->data);
}

void ShowX11Present(int x, int y, int width, int height) {
  if (shared.image == nullptr) return;
  // No completion event and no sync: the next frame comes a frame's time
  // later, long after the server has read this one.
  XShmPutImage(shared.display, shared.window, shared.gc, shared.image, x, y, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), False);
  XFlush(shared.display);
}

void CloseX11Present() {
  ForgetImage();
  if (shared.gc != nullptr) XFreeGC(shared.display, shared.gc);
  shared = SharedImage{};
}
