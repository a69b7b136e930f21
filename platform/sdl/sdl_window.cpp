// The SDL host: the window and its events on SDL2 (the clock is in sdl_clock.cpp). SDL's events
// are read here and handed to the platform core: key, button and motion events
// through sdl_input.cpp, window events as the core's own,
// render resets to the display part as well.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/os_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_x11_box.h"
#include "platform/sdl/sdl_x11_present.h"
#include "platform/sdl/sdl_x11_screen.h"
#include "platform/shared/gdi.h"
#include "platform/shared/surface.h"

namespace {

// The decorations a window manager puts around the window, in window pixels.
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool Framed() const { return top != 0 || left != 0 || bottom != 0 || right != 0; }
};

struct HostWindow {
  SDL_Window* sdlWindow = nullptr;
  // The keyboard went to another window and has not come back (as the core
  // counts it, DisplayLostWhileAway); only for stepping aside (AwayGivesWay).
  bool switchedAway = false;
  bool windowed = false;  // an ordinary window rather than the frame covering the desktop
  bool gaveWay = false;   // minimised and off the top for another window (AwayGivesWay)
  bool boxShown = false;  // an error box has the keyboard, and the game stays where it is
  // The window's place after Alt+Enter is settled once the window manager has
  // framed or unframed it (AltEnterWindow).
  bool placePending = false;
  int placeAttempts = 0;
  FrameBorders lastFrame;  // as the window manager last framed the ordinary window
};

// A window manager that moves the window elsewhere on every request is not
// fought for ever.
constexpr int kPlaceAttempts = 3;

HostWindow state;

// The game reads keys by their place, never typed text, yet opening the X
// display makes Xlib read the locale's whole compose table for text input: a
// third of start-up beyond its pauses. An empty table serves the game as well.
void SkipComposeTable() { setenv("XCOMPOSEFILE", "/dev/null", 1); }

// Video drivers that show nothing. SDL falls back to one of them when no
// display can be reached, and the game would then run unseen.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy", "evdev"};

// SDL_VIDEODRIVER holds one driver name or a comma-separated list.
bool AskedForDriver(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const size_t length = SDL_strlen(driver);
  for (const char* name = asked; name != nullptr && *name != '\0';) {
    const char* comma = SDL_strchr(name, ',');
    const size_t nameLength = comma != nullptr ? static_cast<size_t>(comma - name) : SDL_strlen(name);
    if (nameLength == length && SDL_strncasecmp(name, driver, length) == 0) return true;
    name = comma != nullptr ? comma + 1 : nullptr;
  }
  return false;
}

// NoDisplayNoGame: true when the window could only be one nobody sees.
bool NoVisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || AskedForDriver(driver)) return false;
  for (const char* invisible : kInvisibleDrivers)
    if (SDL_strcasecmp(driver, invisible) == 0) return true;
  return false;
}

void SayWhyNoDisplay() {
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool none = (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
  if (none) {
    std::fprintf(stderr, "zorpa: no display found to show the game on (DISPLAY is not set)\n");
  } else {
    std::fprintf(stderr, "zorpa: the display %s cannot be opened to show the game on\n",
                 x11 != nullptr && *x11 != '\0' ? x11 : wayland);
  }
}

// GameIconOnTheWindow: the game's own picture for task bars and window
// switchers. Without the file the desktop's default icon stays; nothing else
// depends on it.
constexpr const char* kIconFile = "gfx/icon.bmp";
// BadIconMeansNoIcon: read like every other picture (a regular file only,
// every size checked against the bytes there), and no larger than desktops
// draw icons, since the window system refuses a property of many megabytes
// and ends the game for it.
constexpr int kMaxIconSide = 256;
// The longest headers and palette and 32 bits a pixel: a larger file is not
// read at all.
constexpr uint64_t kMaxIconFileBytes = 2048 + uint64_t{4} * kMaxIconSide * kMaxIconSide;
constexpr int kAlphaShift = 24;
constexpr uint32_t kOpaque = 0xFFu << kAlphaShift;

bool IconFileFits() {
  const OsFile file = OpenFileForReading(kIconFile);
  if (file == kNoOsFile) return false;
  uint64_t bytes = 0;
  const bool fits = GetOsFileSize(file, &bytes) && bytes <= kMaxIconFileBytes;
  CloseOsFile(file);
  return fits;
}

void SetGameIcon(SDL_Window* window) {
  if (!IconFileFits()) return;
  Bitmap* picture = LoadImageA(kIconFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (picture == nullptr) return;
  SDL_Surface* icon = nullptr;
  if (picture->width <= kMaxIconSide && picture->height <= kMaxIconSide)
    icon = SDL_CreateRGBSurfaceWithFormat(0, picture->width, picture->height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (icon != nullptr) {
    // A COLORREF holds red in its low byte, as this format does; the icon's
    // clear outside comes from its alpha mask.
    for (int y = 0; y < picture->height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
      for (int x = 0; x < picture->width; ++x) {
        const size_t at = static_cast<size_t>(y) * picture->width + x;
        const uint32_t alpha = picture->alpha.empty() ? kOpaque : uint32_t{picture->alpha[at]} << kAlphaShift;
        row[x] = picture->pixels[at] | alpha;
      }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  DeleteObject(picture);
}

FrameBorders BordersOf(SDL_Window* window) {
  FrameBorders borders;
  if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
    borders = FrameBorders{};
  return borders;
}

int DisplayOf(SDL_Window* window) { return std::max(0, SDL_GetWindowDisplayIndex(window)); }

SDL_Rect DesktopOf(SDL_Window* window) {
  SDL_Rect desktop;
  if (SDL_GetDisplayBounds(DisplayOf(window), &desktop) != 0) {
    SDL_GetWindowPosition(window, &desktop.x, &desktop.y);
    SDL_GetWindowSize(window, &desktop.w, &desktop.h);
  }
  // ScreenSizeFollowed: with one display, the desktop is the whole X screen
  // as it is now, which SDL does not follow once started.
  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetNumVideoDisplays() == 1 && ReadX11ScreenSize(window, &screen.w, &screen.h)) desktop = screen;
  return desktop;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

SDL_Rect UsableAreaOf(SDL_Window* window) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(DisplayOf(window), &usable) != 0) usable = DesktopOf(window);
  // ScreenSizeFollowed: SDL cuts the usable area to the screen's size at its
  // start; on a screen that has changed size since, the panels keep their
  // places and the rest follows.
  SDL_Rect started;
  const SDL_Rect now = DesktopOf(window);
  if (SDL_GetDisplayBounds(DisplayOf(window), &started) == 0 && !SameRect(started, now)) {
    usable.w = std::max(1, usable.w + now.w - started.w);
    usable.h = std::max(1, usable.h + now.h - started.h);
  }
  return usable;
}

// The ordinary window's place: its size as the core's rule gives it for the
// usable area, decorations counted, centred there.
SDL_Rect WindowedPlace(SDL_Window* window, const FrameBorders& frame) {
  const SDL_Rect usable = UsableAreaOf(window);
  SDL_Rect place{0, 0, 0, 0};
  OrdinaryWindowSize(usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom, &place.w, &place.h);
  place.x = usable.x + (usable.w - place.w - frame.left - frame.right) / 2 + frame.left;
  place.y = usable.y + (usable.h - place.h - frame.top - frame.bottom) / 2 + frame.top;
  return place;
}

// Puts the window's inside at the place, given the frame it has or will have.
// A window manager puts the frame's corner where a move asks, and SDL takes
// off the borders it knows of, which lag behind when the frame comes or goes.
void PlaceWindow(SDL_Window* window, const SDL_Rect& place, const FrameBorders& frame) {
  const FrameBorders known = BordersOf(window);
  SDL_SetWindowSize(window, place.w, place.h);
  SDL_SetWindowPosition(window, place.x - frame.left + known.left, place.y - frame.top + known.top);
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// AltEnterWindow: once the window manager has framed the new window, or taken
// the frame off the one covering the desktop, the window is put right: the
// frame and all within the usable area, or the desktop covered from its corner.
void SettleWindowPlace() {
  SDL_Window* window = state.sdlWindow;
  if (!state.placePending || window == nullptr) return;
  const FrameBorders borders = BordersOf(window);
  SDL_Rect now;
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  SDL_Rect place;
  if (state.windowed) {
    // Without a window manager no frame ever comes, and the first place stands.
    if (!borders.Framed()) return;
    state.lastFrame = borders;
    const SDL_Rect framed{now.x - borders.left, now.y - borders.top, now.w + borders.left + borders.right,
                          now.h + borders.top + borders.bottom};
    if (Contains(UsableAreaOf(window), framed)) {
      state.placePending = false;
      return;
    }
    place = WindowedPlace(window, borders);
  } else {
    if (borders.Framed()) return;  // the old frame is still counted
    place = DesktopOf(window);
    if (SameRect(now, place)) {
      state.placePending = false;
      return;
    }
  }
  if (state.placeAttempts-- <= 0) {
    state.placePending = false;
    return;
  }
  PlaceWindow(window, place, state.windowed ? borders : FrameBorders{});
}

// AwayGivesWay: a game covering the desktop that has lost the keyboard steps
// aside, as an exclusive display does, so the window the player chose shows.
// Checked after a whole batch of events, so a focus that only flickers while
// the window changes is not taken for the player switching away.
void GiveWayWhenAway() {
  SDL_Window* window = state.sdlWindow;
  if (window == nullptr || state.windowed || state.boxShown) return;
  const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (state.switchedAway && !focused && !state.gaveWay) {
    state.gaveWay = true;
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_MinimizeWindow(window);
  } else if (state.gaveWay && focused) {
    // The desktop has brought it back in front; on top again, it covers all.
    state.gaveWay = false;
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
  }
}

void TakeSdlWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: TakeWindowEvent(WindowEvent::CloseAsked); break;
    case SDL_WINDOWEVENT_EXPOSED:
      RedrawSdlDisplayWhole();
      TakeWindowEvent(WindowEvent::Exposed);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: TakeWindowEvent(WindowEvent::Hidden); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      state.switchedAway = true;
      TakeWindowEvent(WindowEvent::FocusLost);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      state.switchedAway = false;
      TakeWindowEvent(WindowEvent::Shown);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      state.switchedAway = false;
      TakeWindowEvent(WindowEvent::FocusGained);
      break;
    default: break;
  }
}

// ScreenSizeFollowed: the window covering the desktop covers it again at
// the screen's new size; the ordinary window stays as it is.
void FollowScreenSize(const SDL_Event& event) {
  int width = 0, height = 0;
  if (!IsX11ScreenResize(event, &width, &height) || state.windowed || state.sdlWindow == nullptr) return;
  PlaceWindow(state.sdlWindow, DesktopOf(state.sdlWindow), FrameBorders{});
}

}  // namespace

void HostPollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (TakeSdlInputEvent(event) || TakeSdlPadEvent(event)) continue;
    switch (event.type) {
      case SDL_QUIT: TakeWindowEvent(WindowEvent::CloseAsked); break;
      case SDL_WINDOWEVENT: TakeSdlWindowEvent(event.window); break;
      case SDL_RENDER_TARGETS_RESET: TakeWindowEvent(WindowEvent::DisplayLost); break;
      case SDL_RENDER_DEVICE_RESET:
        // The texture went with the device; make it again for the restored frames.
        RemakeSdlDisplayTexture();
        TakeWindowEvent(WindowEvent::DisplayLost);
        break;
      case SDL_SYSWMEVENT: FollowScreenSize(event); break;
      default: break;
    }
  }
  ReadSdlPads();
  SettleWindowPlace();
  GiveWayWhenAway();
}

SDL_Window* GameSdlWindow() { return state.sdlWindow; }

void HostSwitchWindowMode() {
  SDL_Window* window = state.sdlWindow;
  if (window == nullptr) return;
  state.windowed = !state.windowed;
  state.gaveWay = false;
  state.placePending = true;
  state.placeAttempts = kPlaceAttempts;
  if (state.windowed) {
    // Sized for the frame the window manager gave it last time; the first
    // time that is known only once it is framed (SettleWindowPlace).
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    PlaceWindow(window, WindowedPlace(window, state.lastFrame), state.lastFrame);
  } else {
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_FALSE);
    PlaceWindow(window, DesktopOf(window), FrameBorders{});
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    SDL_RaiseWindow(window);
  }
}

bool HostOpenWindow(const char* title) {
  AskForShortTurns();
  QuietSdlLibraries();
  SkipComposeTable();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return false;
  }
  if (NoVisibleDisplay()) {
    SayWhyNoDisplay();
    SDL_Quit();
    return false;
  }
  OpenSdlPads();
  SDL_Rect desktop{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayBounds(0, &desktop) != 0) desktop = SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
  state.sdlWindow = SDL_CreateWindow(title, desktop.x, desktop.y, desktop.w, desktop.h,
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
  if (state.sdlWindow == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return false;
  }
  SetGameIcon(state.sdlWindow);
  // BlackBeforeTheFirstFrame: until the game draws, an exposed window (a box
  // gone from over it, the start-up pause) shows black, not what was there.
  PaintX11WindowBlackWhenExposed(state.sdlWindow, true);
  // SDL's own bounds are those of the screen's mode, which a screen resized
  // by itself (ScreenSizeFollowed) no longer fills.
  if (WatchX11ScreenSize(state.sdlWindow)) {
    const SDL_Rect screen = DesktopOf(state.sdlWindow);
    if (!SameRect(screen, desktop)) PlaceWindow(state.sdlWindow, screen, FrameBorders{});
  }
  return true;
}

void HostShowWindow() { SDL_ShowWindow(state.sdlWindow); }
void HostFocusWindow() { SDL_RaiseWindow(state.sdlWindow); }
int HostShowPointer(bool show) { return SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void HostWindowSize(int* width, int* height) {
  if (state.sdlWindow != nullptr) SDL_GetWindowSize(state.sdlWindow, width, height);
}

bool HostWindowMinimised() {
  return state.sdlWindow != nullptr && (SDL_GetWindowFlags(state.sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool HostWarpPointer(int windowX, int windowY) {
  SDL_WarpMouseInWindow(state.sdlWindow, windowX, windowY);
  return true;
}

bool HostShowBox(const char* caption, const char* text, bool owned) {
  SDL_Window* parent = owned ? state.sdlWindow : nullptr;
  // A box under a top-most window would never be seen, and one without a
  // visible pointer could hardly be clicked.
  if (parent != nullptr) SDL_SetWindowAlwaysOnTop(parent, SDL_FALSE);
  int cursor = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  const char* driver = SDL_GetCurrentVideoDriver();
  state.boxShown = true;
  const bool shown = driver != nullptr && SDL_strcmp(driver, "x11") == 0
                         ? ShowSdlX11Box(parent, caption, text)
                         : SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent) == 0;
  state.boxShown = false;
  SDL_ShowCursor(cursor);
  if (parent != nullptr && !state.windowed) SDL_SetWindowAlwaysOnTop(parent, SDL_TRUE);
  return shown;
}

void HostExit(unsigned exitCode) {
  // The sound output is closed, so its thread stops before the process ends.
  // The window goes with the process: SDL's own closing of the display can
  // wake its event wait through a window it has just destroyed, and Xlib then
  // ends the process on that error with a status of its own.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::exit(static_cast<int>(exitCode));
}
