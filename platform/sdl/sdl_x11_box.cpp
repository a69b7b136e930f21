// The error box on X11: a small window of the game's own, with the text and
// one OK button, run to its end on the game thread (no fork, no thread).
// BoxHandsTheKeyboardBack: it takes the keyboard once it is on screen and
// gives it back to the game window as it goes.
#include "platform/sdl/sdl_x11_box.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

// Built into X servers; a server whose font path leaves it out may still
// have others, of which any one will do.
constexpr const char* kFontName = "fixed";
constexpr const char* kAnyFont = "*";
constexpr const char* kButtonLabel = "OK";
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kLineGap = 2;
constexpr int kMaxLines = 16;
constexpr int kMinWidth = 240;

struct Line {
  const char* start;
  int length;
};

struct Box {
  Display* display = nullptr;
  ::Window window = 0;
  XFontStruct* font = nullptr;
  GC gc = nullptr;
  Line lines[kMaxLines];
  int lineCount = 0;
  int width = 0;
  int height = 0;
  XRectangle button{};
};

int SplitLines(const char* text, Line lines[kMaxLines]) {
  int count = 0;
  for (const char* start = text; count < kMaxLines;) {
    const char* end = std::strchr(start, '\n');
    const int length = end != nullptr ? static_cast<int>(end - start) : static_cast<int>(std::strlen(start));
    lines[count++] = Line{start, length};
    if (end == nullptr) break;
    start = end + 1;
  }
  return count;
}

int LineHeight(const XFontStruct* font) { return font->ascent + font->descent + kLineGap; }

void LayOut(Box* box, const char* text) {
  box->lineCount = SplitLines(text, box->lines);
  int textWidth = 0;
  for (int i = 0; i < box->lineCount; ++i)
    textWidth = std::max(textWidth, XTextWidth(box->font, box->lines[i].start, box->lines[i].length));
  box->width = std::max(kMinWidth, textWidth + 2 * kMargin);
  const int textHeight = box->lineCount * LineHeight(box->font);
  box->height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  box->button = XRectangle{static_cast<short>((box->width - kButtonWidth) / 2),
                           static_cast<short>(kMargin + textHeight + kMargin), kButtonWidth, kButtonHeight};
}

void Draw(const Box& box) {
  XClearWindow(box.display, box.window);
  int baseline = kMargin + box.font->ascent;
  for (int i = 0; i < box.lineCount; ++i, baseline += LineHeight(box.font))
    XDrawString(box.display, box.window, box.gc, kMargin, baseline, box.lines[i].start, box.lines[i].length);
  const XRectangle& b = box.button;
  XDrawRectangle(box.display, box.window, box.gc, b.x, b.y, b.width - 1, b.height - 1);
  const int labelLength = static_cast<int>(std::strlen(kButtonLabel));
  const int labelX = b.x + (b.width - XTextWidth(box.font, kButtonLabel, labelLength)) / 2;
  const int labelY = b.y + (b.height + box.font->ascent - box.font->descent) / 2;
  XDrawString(box.display, box.window, box.gc, labelX, labelY, kButtonLabel, labelLength);
  XFlush(box.display);
}

bool InButton(const Box& box, int x, int y) {
  const XRectangle& b = box.button;
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// The game window as X knows it, so the box can stand over it.
::Window OwnerXWindow(SDL_Window* owner) {
  if (owner == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(owner, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void Place(Box* box, SDL_Window* owner, int* x, int* y) {
  int areaX = 0, areaY = 0;
  int areaWidth = DisplayWidth(box->display, DefaultScreen(box->display));
  int areaHeight = DisplayHeight(box->display, DefaultScreen(box->display));
  if (owner != nullptr) {
    SDL_GetWindowPosition(owner, &areaX, &areaY);
    SDL_GetWindowSize(owner, &areaWidth, &areaHeight);
  }
  *x = areaX + (areaWidth - box->width) / 2;
  *y = areaY + (areaHeight - box->height) / 2;
}

void Name(const Box& box, const char* caption) {
  XStoreName(box.display, box.window, caption);
  const Atom utf8 = XInternAtom(box.display, "UTF8_STRING", False);
  XChangeProperty(box.display, box.window, XInternAtom(box.display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption), static_cast<int>(std::strlen(caption)));
  XClassHint classHint{const_cast<char*>("zorpa"), const_cast<char*>("zorpa")};
  XSetClassHint(box.display, box.window, &classHint);
}

// What a window manager needs to treat it as the game's dialog: where it
// goes, that it keeps its size, that it takes the keyboard, and the close
// button's message.
Atom DescribeToWindowManager(const Box& box, ::Window owner, int x, int y) {
  XSizeHints size{};
  size.flags = PPosition | PSize | PMinSize | PMaxSize;
  size.x = x, size.y = y;
  size.width = size.min_width = size.max_width = box.width;
  size.height = size.min_height = size.max_height = box.height;
  XSetWMNormalHints(box.display, box.window, &size);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(box.display, box.window, &hints);
  if (owner != 0) XSetTransientForHint(box.display, box.window, owner);
  Atom dialog = XInternAtom(box.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(box.display, box.window, XInternAtom(box.display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
  Atom closeMessage = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(box.display, box.window, &closeMessage, 1);
  return closeMessage;
}

bool IsDismissKey(KeySym key) { return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space; }

// Until the player dismisses it. A key acts when it is let go after being
// pressed in the box, so its release never reaches the game; a click when it
// is let go over the button it went down on.
void RunUntilDismissed(Box* box, Atom closeMessage) {
  KeySym pressed = NoSymbol;
  bool buttonDown = false;
  bool focused = false;
  for (;;) {
    XEvent event;
    XNextEvent(box->display, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) Draw(*box);
        // Exposed means viewable: with or without a window manager, the box
        // can take the keyboard now, so Return reaches it.
        if (!focused) {
          XSetInputFocus(box->display, box->window, RevertToParent, CurrentTime);
          focused = true;
        }
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        pressed = IsDismissKey(key) ? key : NoSymbol;
        break;
      }
      case KeyRelease:
        if (pressed != NoSymbol && XLookupKeysym(&event.xkey, 0) == pressed) return;
        break;
      case ButtonPress:
        buttonDown = event.xbutton.button == Button1 && InButton(*box, event.xbutton.x, event.xbutton.y);
        break;
      case ButtonRelease:
        if (buttonDown && event.xbutton.button == Button1 && InButton(*box, event.xbutton.x, event.xbutton.y)) return;
        buttonDown = false;
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == closeMessage) return;
        break;
      case DestroyNotify: return;
      default: break;
    }
  }
}

// An error on the box's own connection (a focus asked for just as a window
// manager unmaps it, say) must not end the game, as the default handler would.
int IgnoreBoxError(Display*, XErrorEvent*) { return 0; }

// BoxTakenAwayIsDismissed: the box's connection closed under it (its client
// killed, as xkill or a window manager's force-close does) ends the box, not
// the game. Xlib's own handling would print a line and end the process.
Display* boxDisplay = nullptr;
std::jmp_buf* boxLost = nullptr;
XIOErrorHandler previousIOHandler = nullptr;

int QuietWhenTheBoxIsLost(Display* display) {
  if (display == boxDisplay) return 0;
  return previousIOHandler != nullptr ? previousIOHandler(display) : 0;
}

void LeaveTheLostBox(Display*, void*) { std::longjmp(*boxLost, 1); }

XFontStruct* LoadFont(Display* display) {
  XFontStruct* font = XLoadQueryFont(display, kFontName);
  if (font != nullptr) return font;
  int count = 0;
  char** names = XListFonts(display, kAnyFont, 1, &count);
  if (names == nullptr) return nullptr;
  if (count > 0) font = XLoadQueryFont(display, names[0]);
  XFreeFontNames(names);
  return font;
}

}  // namespace

bool ShowSdlX11Box(SDL_Window* owner, const char* caption, const char* text) {
  Box box;
  box.display = XOpenDisplay(nullptr);
  if (box.display == nullptr) return false;
  int (*previousHandler)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreBoxError);
  box.font = LoadFont(box.display);
  if (box.font == nullptr) {
    XCloseDisplay(box.display);
    XSetErrorHandler(previousHandler);
    return false;
  }
  LayOut(&box, text);
  int x = 0, y = 0;
  Place(&box, owner, &x, &y);
  const int screen = DefaultScreen(box.display);
  box.window = XCreateSimpleWindow(box.display, RootWindow(box.display, screen), x, y, box.width, box.height, 1,
                                   BlackPixel(box.display, screen), WhitePixel(box.display, screen));
  XSelectInput(
      box.display, box.window,
      ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  Name(box, caption);
  const ::Window ownerWindow = OwnerXWindow(owner);
  const Atom closeMessage = DescribeToWindowManager(box, ownerWindow, x, y);
  XGCValues values{};
  values.foreground = BlackPixel(box.display, screen);
  values.background = WhitePixel(box.display, screen);
  values.font = box.font->fid;
  box.gc = XCreateGC(box.display, box.window, GCForeground | GCBackground | GCFont, &values);
  XMapRaised(box.display, box.window);

  std::jmp_buf lost;
  boxDisplay = box.display;
  boxLost = &lost;
  previousIOHandler = XSetIOErrorHandler(QuietWhenTheBoxIsLost);
  XSetIOErrorExitHandler(box.display, LeaveTheLostBox, nullptr);
  if (setjmp(lost) != 0) {
    // The connection is gone, and what Xlib holds of it stays with it: only
    // a few kilobytes, once per box taken away. The game window has the
    // keyboard back through the game's own connection.
    XSetIOErrorHandler(previousIOHandler);
    XSetErrorHandler(previousHandler);
    boxDisplay = nullptr;
    if (owner != nullptr) SDL_SetWindowInputFocus(owner);
    return true;
  }
  RunUntilDismissed(&box, closeMessage);

  // With no window manager the keyboard would fall back to the root window
  // and stay there; the game window takes it back before the box goes.
  if (ownerWindow != 0) XSetInputFocus(box.display, ownerWindow, RevertToParent, CurrentTime);
  XFreeGC(box.display, box.gc);
  XDestroyWindow(box.display, box.window);
  XFreeFont(box.display, box.font);
  XSync(box.display, False);
  XSetIOErrorHandler(previousIOHandler);
  boxDisplay = nullptr;
  XCloseDisplay(box.display);
  XSetErrorHandler(previousHandler);
  return true;
}
