// The window-surface present on X11 without a round trip: the frame is drawn
// into an image in memory shared with the X server and put on the window with
// no reply asked for. SDL's own window surface waits for the server after
// every put, and the library allocates for each reply; a frame here makes no
// heap call at all.
//
// AnyTrueColourScreen: the image is made in the window's own pixel format,
// whatever the screen's depth. Where that is not 32-bit 0xXXRRGGBB (a 16-bit
// 565 or a 30-bit 10-10-10 screen) the frame is drawn into memory of our own
// and converted into the image as it is shown. A server that cannot share
// memory with us (a remote one, or one without the extension) gets the same
// image sent over the connection instead.
#include "platform/sdl/sdl_x11_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace {

// Below thousands of colours the frame's 16 bits cannot be shown.
constexpr int kFewestDepthBits = 15;
constexpr uint32_t kPlainRed = 0xFF0000, kPlainGreen = 0xFF00, kPlainBlue = 0xFF;
constexpr int kChannelBits = 8;  // of each channel in the words we draw

// Where one 8-bit channel of our words goes in a screen pixel.
struct Channel {
  int shift = 0;  // of the mask's lowest bit
  int bits = 0;   // in the mask
};

struct Present {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;  // the window's own, which the image must match
  int depth = 0;
  bool shareMemory = false;  // the extension is there and the server has not refused an attach
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool inMemory = false;          // the image is shared memory rather than sent with each put
  bool direct = false;            // the image's own format is our words, so the frame is drawn straight into it
  std::vector<uint32_t> staging;  // the frame as drawn, when it must be converted
  Channel red, green, blue;
};

Present present;
bool attachFailed = false;

int NoteAttachFailure(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

void ForgetImage() {
  if (present.image == nullptr) return;
  if (present.inMemory) {
    XShmDetach(present.display, &present.segment);
    XSync(present.display, False);  // the server lets go before the memory goes
    shmdt(present.segment.shmaddr);
    present.image->data = nullptr;  // not the library's to free
  }
  XDestroyImage(present.image);  // an image sent over the connection frees its malloc'd data
  present.image = nullptr;
}

Channel ChannelOf(unsigned long mask) {
  const auto bits = static_cast<uint32_t>(mask);
  return Channel{std::countr_zero(bits), std::popcount(bits)};
}

bool IsContiguous(unsigned long mask) {
  if (mask == 0 || mask > 0xFFFFFFFFu) return false;
  const uint32_t run = static_cast<uint32_t>(mask) >> std::countr_zero(static_cast<uint32_t>(mask));
  return (run & (run + 1)) == 0;
}

// Images whose pixels are words of 16 or 32 bits in this machine's own byte
// order, each channel a run of bits: every true-colour visual servers offer.
bool CanConvertInto(const XImage* image) {
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return (image->bits_per_pixel == 16 || image->bits_per_pixel == 32) && image->byte_order == nativeOrder &&
         IsContiguous(image->red_mask) && IsContiguous(image->green_mask) && IsContiguous(image->blue_mask);
}

XImage* MakeSharedImage(int width, int height) {
  XImage* image = XShmCreateImage(present.display, present.visual, static_cast<unsigned>(present.depth), ZPixmap,
                                  nullptr, &present.segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (image == nullptr) return nullptr;
  if (!CanConvertInto(image)) {
    XDestroyImage(image);
    return nullptr;
  }
  present.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (present.segment.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  present.segment.shmaddr = image->data = static_cast<char*>(shmat(present.segment.shmid, nullptr, 0));
  present.segment.readOnly = False;
  // A server that cannot share memory with us (a remote one) refuses the
  // attach with an error; it is asked once, here, with a reply.
  attachFailed = false;
  XSync(present.display, False);
  XErrorHandler previous = XSetErrorHandler(NoteAttachFailure);
  const bool attached = image->data != reinterpret_cast<char*>(-1) &&
                        XShmAttach(present.display, &present.segment) != 0;
  XSync(present.display, False);
  XSetErrorHandler(previous);
  shmctl(present.segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
  if (!attached || attachFailed) {
    if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
    image->data = nullptr;
    XDestroyImage(image);
    present.shareMemory = false;  // not asked again: every image goes over the connection
    return nullptr;
  }
  return image;
}

XImage* MakeSentImage(int width, int height) {
  XImage* image = XCreateImage(present.display, present.visual, static_cast<unsigned>(present.depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return nullptr;
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr || !CanConvertInto(image)) {
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

bool MakeImage(int width, int height) {
  present.inMemory = present.shareMemory;
  present.image = present.shareMemory ? MakeSharedImage(width, height) : nullptr;
  if (present.image == nullptr) {
    present.inMemory = false;
    present.image = MakeSentImage(width, height);
  }
  if (present.image == nullptr) return false;
  const XImage& image = *present.image;
  present.direct = image.bits_per_pixel == 32 && image.red_mask == kPlainRed && image.green_mask == kPlainGreen &&
                   image.blue_mask == kPlainBlue;
  present.red = ChannelOf(image.red_mask);
  present.green = ChannelOf(image.green_mask);
  present.blue = ChannelOf(image.blue_mask);
  // Made only when the window's size changes, never frame by frame.
  if (!present.direct) present.staging.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

// One 8-bit channel at the screen's width of it: narrower keeps its top
// bits, wider repeats them, so black stays black and white white.
inline uint32_t Fit(uint32_t value, const Channel& channel) {
  const uint32_t fitted = channel.bits <= kChannelBits
                              ? value >> (kChannelBits - channel.bits)
                              : value << (channel.bits - kChannelBits) | value >> (2 * kChannelBits - channel.bits);
  return fitted << channel.shift;
}

inline uint32_t ScreenPixel(uint32_t word) {
  return Fit(word >> 16 & 0xFF, present.red) | Fit(word >> 8 & 0xFF, present.green) | Fit(word & 0xFF, present.blue);
}

inline uint16_t Pixel565(uint32_t word) {
  return static_cast<uint16_t>((word >> 8 & 0xF800) | (word >> 5 & 0x07E0) | (word >> 3 & 0x001F));
}

void ConvertImage() {
  XImage& image = *present.image;
  const bool is565 = image.bits_per_pixel == 16 && image.red_mask == 0xF800 && image.green_mask == 0x07E0 &&
                     image.blue_mask == 0x001F;
  const int width = image.width;
  for (int row = 0; row < image.height; ++row) {
    const uint32_t* in = present.staging.data() + static_cast<size_t>(row) * width;
    char* out = image.data + static_cast<size_t>(row) * image.bytes_per_line;
    if (image.bits_per_pixel == 16) {
      auto* target = reinterpret_cast<uint16_t*>(out);
      if (is565) {
        for (int i = 0; i < width; ++i) target[i] = Pixel565(in[i]);
      } else {
        for (int i = 0; i < width; ++i) target[i] = static_cast<uint16_t>(ScreenPixel(in[i]));
      }
    } else {
      auto* target = reinterpret_cast<uint32_t*>(out);
      for (int i = 0; i < width; ++i) target[i] = ScreenPixel(in[i]);
    }
  }
}

bool OnX11(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return window != nullptr && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

// SDL gives its windows a direct-colour visual where there is one (a 30-bit
// screen), with a colour map of straight ramps: its pixels read as true colour.
bool ShowsTrueColour(const XWindowAttributes& attributes) {
  const int kind = attributes.visual->c_class;
  return (kind == TrueColor || kind == DirectColor) && attributes.depth >= kFewestDepthBits;
}

}  // namespace

bool X11WindowHasTooFewColours(SDL_Window* window) {
  SDL_SysWMinfo info;
  XWindowAttributes attributes;
  return OnX11(window, &info) && XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
         !ShowsTrueColour(attributes);
}

bool OpenX11Present(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11(window, &info)) return false;
  present.display = info.info.x11.display;
  present.window = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(present.display, present.window, &attributes) == 0) return false;
  if (!ShowsTrueColour(attributes)) return false;
  present.visual = attributes.visual;
  present.depth = attributes.depth;
  present.shareMemory = XShmQueryExtension(present.display) != 0;
  present.gc = XCreateGC(present.display, present.window, 0, nullptr);
  return present.gc != nullptr;
}

uint8_t* X11PresentPixels(int width, int height, int* pitch) {
  if (present.gc == nullptr) return nullptr;
  if (present.image != nullptr && (present.image->width != width || present.image->height != height)) ForgetImage();
  if (present.image == nullptr && !MakeImage(width, height)) return nullptr;
  if (present.direct) {
    *pitch = present.image->bytes_per_line;
    return reinterpret_cast<uint8_t*>(present.image->data);
  }
  *pitch = width * static_cast<int>(sizeof(uint32_t));
  return reinterpret_cast<uint8_t*>(present.staging.data());
}

void ShowX11Present(int x, int y) {
  if (present.image == nullptr) return;
  const int width = present.image->width, height = present.image->height;
  if (!present.direct) ConvertImage();
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  // No completion event and no sync: the next frame comes a frame's time
  // later, long after the server has read this one.
  if (present.inMemory)
    XShmPutImage(present.display, present.window, present.gc, present.image, 0, 0, x, y, w, h, False);
  else XPutImage(present.display, present.window, present.gc, present.image, 0, 0, x, y, w, h);
  XFlush(present.display);
}

void PaintX11BlackAround(int windowWidth, int windowHeight, const FrameViewport& frame) {
  if (present.gc == nullptr) return;
  const int right = frame.x + frame.width, bottom = frame.y + frame.height;
  // Above, below, left of and right of the frame; a new GC draws pixel 0, black.
  XRectangle borders[] = {
      {0, 0, static_cast<unsigned short>(windowWidth), static_cast<unsigned short>(std::max(frame.y, 0))},
      {0, static_cast<short>(bottom), static_cast<unsigned short>(windowWidth),
       static_cast<unsigned short>(std::max(windowHeight - bottom, 0))},
      {0, static_cast<short>(frame.y), static_cast<unsigned short>(std::max(frame.x, 0)),
       static_cast<unsigned short>(frame.height)},
      {static_cast<short>(right), static_cast<short>(frame.y),
       static_cast<unsigned short>(std::max(windowWidth - right, 0)), static_cast<unsigned short>(frame.height)}};
  XFillRectangles(present.display, present.window, present.gc, borders, 4);
}

void CloseX11Present() {
  ForgetImage();
  if (present.gc != nullptr) XFreeGC(present.display, present.gc);
  present = Present{};
}

void PaintX11WindowBlackWhenExposed(SDL_Window* window, bool black) {
  SDL_SysWMinfo info;
  if (!OnX11(window, &info)) return;
  Display* display = info.info.x11.display;
  // Pixel 0 is black in every true-colour visual.
  if (black) XSetWindowBackground(display, info.info.x11.window, 0);
  else XSetWindowBackgroundPixmap(display, info.info.x11.window, None);
  XFlush(display);
}
