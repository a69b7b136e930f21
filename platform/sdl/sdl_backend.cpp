// The real window, input, clock and display on SDL2. The 640 x 480 frame is
// scaled up to cover the desktop with nearest-neighbour scaling and black
// borders, standing in for an exclusive 640 x 480 display mode.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl/sdl_box_focus.h"
#include "platform/surface.h"

struct Window {
  SDL_Window* sdlWindow = nullptr;
  WindowProc windowProc = nullptr;
};

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr size_t kQueueSize = 256;
// Motion events still queued from before a warp carry the old position; at
// most this many are dropped while waiting for the warp's own event.
constexpr int kMaxStaleMotions = 8;

struct KeyMapping {
  SDL_Scancode scancode;
  int virtualKey;
};

// Scancodes name physical keys, so these are the keys of a US layout.
constexpr KeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},   {SDL_SCANCODE_RETURN, VK_RETURN},  {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},     {SDL_SCANCODE_RSHIFT, VK_SHIFT},   {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},      {SDL_SCANCODE_PAGEUP, VK_PRIOR},   {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},          {SDL_SCANCODE_HOME, VK_HOME},      {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},            {SDL_SCANCODE_RIGHT, VK_RIGHT},    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},    {SDL_SCANCODE_DELETE, VK_DELETE},  {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},      {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},  {SDL_SCANCODE_EQUALS, VK_OEM_PLUS}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},  {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},      {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

struct SdlMachine {
  Window window;
  WindowProc registeredProc = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t rgb565ToXrgb[65536];  // a 565 pixel widened once, by table
  int virtualKeyOf[SDL_NUM_SCANCODES] = {};
  Message queue[kQueueSize];
  size_t queueHead = 0;
  size_t queueCount = 0;
  bool minimised = false;
  Point pointer;            // frame pixels, from the last motion taken
  bool warpPending = false;
  int warpWindowX = 0;
  int warpWindowY = 0;
  int staleMotions = 0;
  // Keys and the left button as the events left them, by virtual key.
  int heldScancodes[256] = {};
  bool buttonHeld = false;
  // A tap shorter than a frame would be missed by the once-a-frame polling,
  // so a release reaches the key state only once two frames have been shown
  // since the press: every frame's polls see the key down at least once.
  uint64_t framesShown = 0;
  uint64_t pressedAtFrame[256] = {};
  bool releasePending[256] = {};
};

SdlMachine* machine = nullptr;

SdlMachine& Machine() {
  if (machine == nullptr) {
    machine = new SdlMachine();
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; ++scancode)
      machine->virtualKeyOf[scancode] = VK_A + (scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9, 0.
    for (int digit = 1; digit <= 9; ++digit) machine->virtualKeyOf[SDL_SCANCODE_1 + digit - 1] = VK_0 + digit;
    machine->virtualKeyOf[SDL_SCANCODE_0] = VK_0;
    for (int digit = 1; digit <= 9; ++digit) machine->virtualKeyOf[SDL_SCANCODE_KP_1 + digit - 1] = VK_NUMPAD0 + digit;
    machine->virtualKeyOf[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
    for (int f = 0; f < 12; ++f) machine->virtualKeyOf[SDL_SCANCODE_F1 + f] = VK_F1 + f;
    for (const KeyMapping& mapping : kKeyMappings) machine->virtualKeyOf[mapping.scancode] = mapping.virtualKey;
    for (uint32_t p = 0; p < 65536; ++p) {
      uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      machine->rgb565ToXrgb[p] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
  }
  return *machine;
}

// Where the frame lies in the window: as large as fits, centred, black around.
void FrameViewport(double* originX, double* originY, double* scale) {
  SdlMachine& m = Machine();
  int windowWidth = kFrameWidth, windowHeight = kFrameHeight;
  if (m.window.sdlWindow != nullptr) SDL_GetWindowSize(m.window.sdlWindow, &windowWidth, &windowHeight);
  double s = std::min(windowWidth / double(kFrameWidth), windowHeight / double(kFrameHeight));
  *scale = s;
  *originX = (windowWidth - kFrameWidth * s) / 2.0;
  *originY = (windowHeight - kFrameHeight * s) / 2.0;
}

// A window point lies in the frame pixel whose square holds it; points over the
// borders read as the nearest frame pixel.
Point WindowToFrame(int windowX, int windowY) {
  double originX, originY, scale;
  FrameViewport(&originX, &originY, &scale);
  int x = static_cast<int>(std::floor((windowX + 0.5 - originX) / scale));
  int y = static_cast<int>(std::floor((windowY + 0.5 - originY) / scale));
  return Point{std::clamp(x, 0, kFrameWidth - 1), std::clamp(y, 0, kFrameHeight - 1)};
}

void Post(uint32_t message, uintptr_t wParam) {
  SdlMachine& m = Machine();
  if (m.queueCount == kQueueSize) return;
  m.queue[(m.queueHead + m.queueCount) % kQueueSize] = Message{&m.window, message, wParam, 0};
  ++m.queueCount;
}

void TakeMotion(int windowX, int windowY) {
  SdlMachine& m = Machine();
  if (m.warpPending) {
    if (windowX == m.warpWindowX && windowY == m.warpWindowY) {
      m.warpPending = false;  // the warp's own event: the pointer is already there
      return;
    }
    if (++m.staleMotions <= kMaxStaleMotions) return;
    m.warpPending = false;
  }
  m.pointer = WindowToFrame(windowX, windowY);
}

constexpr uint64_t kFramesAKeyStaysDown = 2;

void Press(int virtualKey) {
  SdlMachine& m = Machine();
  m.pressedAtFrame[virtualKey] = m.framesShown;
  m.releasePending[virtualKey] = false;
}

void Lift(int virtualKey) {
  SdlMachine& m = Machine();
  if (m.framesShown < m.pressedAtFrame[virtualKey] + kFramesAKeyStaysDown) m.releasePending[virtualKey] = true;
}

void PumpEvents() {
  SdlMachine& m = Machine();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        int virtualKey = m.virtualKeyOf[event.key.keysym.scancode];
        if (virtualKey == 0) break;
        if (!event.key.repeat) {
          ++m.heldScancodes[virtualKey];
          Press(virtualKey);
        }
        Post(WM_KEYDOWN, static_cast<uintptr_t>(virtualKey));
        break;
      }
      case SDL_KEYUP: {
        int virtualKey = m.virtualKeyOf[event.key.keysym.scancode];
        if (virtualKey == 0 || m.heldScancodes[virtualKey] == 0) break;
        --m.heldScancodes[virtualKey];
        if (m.heldScancodes[virtualKey] == 0) Lift(virtualKey);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          m.buttonHeld = true;
          Press(VK_LBUTTON);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m.buttonHeld) {
          m.buttonHeld = false;
          Lift(VK_LBUTTON);
        }
        break;
      case SDL_MOUSEMOTION: TakeMotion(event.motion.x, event.motion.y); break;
      case SDL_QUIT: Post(WM_DESTROY, 0); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: Post(WM_DESTROY, 0); break;
          case SDL_WINDOWEVENT_EXPOSED: Post(WM_PAINT, 0); break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: m.minimised = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Coming back from the task bar is a lost display, as with an exclusive mode.
            if (m.minimised) MarkAllSurfacesLost();
            m.minimised = false;
            break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET: MarkAllSurfacesLost(); break;
      case SDL_RENDER_DEVICE_RESET:
        // The texture went with the device; make it again for the restored frames.
        if (m.texture != nullptr) SDL_DestroyTexture(m.texture);
        m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                                      kFrameHeight);
        MarkAllSurfacesLost();
        break;
      default: break;
    }
  }
}

}  // namespace

bool RegisterClassA(const WindowClass* windowClass) {
  Machine().registeredProc = windowClass->windowProc;
  // The class asks for its icon by a name no resource carries, so the window
  // keeps the desktop's default icon.
  return true;
}

Window* CreateWindowExA(const char*, const char* title, int width, int height) {
  SdlMachine& m = Machine();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_Rect desktop{0, 0, width, height};
  if (SDL_GetDisplayBounds(0, &desktop) != 0) desktop = SDL_Rect{0, 0, width, height};
  m.window.sdlWindow = SDL_CreateWindow(title, desktop.x, desktop.y, desktop.w, desktop.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
  if (m.window.sdlWindow == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return nullptr;
  }
  m.window.windowProc = m.registeredProc;
  return &m.window;
}

void ShowWindow(Window* window, int) { SDL_ShowWindow(window->sdlWindow); }
void UpdateWindow(Window*) { PumpEvents(); }
void SetFocus(Window* window) { SDL_RaiseWindow(window->sdlWindow); }
int ShowCursor(bool show) { return SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool IsIconic(Window* window) {
  return Machine().minimised || (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool PeekMessageA(Message* message) {
  SdlMachine& m = Machine();
  PumpEvents();
  if (m.queueCount == 0) return false;
  *message = m.queue[m.queueHead];
  return true;
}

int GetMessageA(Message* message) {
  SdlMachine& m = Machine();
  while (m.queueCount == 0) {
    SDL_WaitEventTimeout(nullptr, 10);
    PumpEvents();
  }
  *message = m.queue[m.queueHead];
  m.queueHead = (m.queueHead + 1) % kQueueSize;
  --m.queueCount;
  return message->message == WM_QUIT ? 0 : 1;
}

void TranslateMessage(const Message*) {}

intptr_t DispatchMessageA(const Message* message) {
  Window* window = message->window;
  if (window == nullptr || window->windowProc == nullptr) return 0;
  return window->windowProc(window, message->message, message->wParam, message->lParam);
}

intptr_t DefWindowProcA(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }
void BeginPaint(Window*) {}
void EndPaint(Window*) {}

int MessageBoxA(Window* owner, const char* text, const char* caption, unsigned) {
  SDL_Window* parent = owner != nullptr ? owner->sdlWindow : nullptr;
  // A box under a top-most window would never be seen, and one without a
  // visible pointer could hardly be clicked.
  if (parent != nullptr) SDL_SetWindowAlwaysOnTop(parent, SDL_FALSE);
  int cursor = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) FocusMessageBoxWhenShown(caption);
  int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
  SDL_ShowCursor(cursor);
  if (parent != nullptr) SDL_SetWindowAlwaysOnTop(parent, SDL_TRUE);
  if (shown != 0) std::fprintf(stderr, "%s: %s\n", caption, text);
  return IDOK;
}

void ExitProcess(unsigned exitCode) {
  SDL_Quit();
  std::exit(static_cast<int>(exitCode));
}

int16_t GetAsyncKeyState(int virtualKey) {
  SdlMachine& m = Machine();
  int key = virtualKey & 0xFF;
  bool down = key == VK_LBUTTON ? m.buttonHeld : m.heldScancodes[key] > 0;
  return down || m.releasePending[key] ? static_cast<int16_t>(kKeyDownBit) : 0;
}

int16_t GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool GetCursorPos(Point* point) {
  *point = Machine().pointer;
  return true;
}

bool SetCursorPos(int x, int y) {
  SdlMachine& m = Machine();
  Point target{std::clamp(x, 0, kFrameWidth - 1), std::clamp(y, 0, kFrameHeight - 1)};
  double originX, originY, scale;
  FrameViewport(&originX, &originY, &scale);
  // The centre of the frame pixel, so the point reads back as the same pixel.
  m.warpWindowX = static_cast<int>(std::floor(originX + (target.x + 0.5) * scale));
  m.warpWindowY = static_cast<int>(std::floor(originY + (target.y + 0.5) * scale));
  m.pointer = target;
  m.warpPending = true;
  m.staleMotions = 0;
  if (m.window.sdlWindow != nullptr) SDL_WarpMouseInWindow(m.window.sdlWindow, m.warpWindowX, m.warpWindowY);
  return true;
}

uint32_t timeGetTime() { return SDL_GetTicks(); }
int64_t CalendarTimeSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
void Sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

bool BackendOpenDisplay(Window* window, int width, int height) {
  SdlMachine& m = Machine();
  if (m.renderer != nullptr) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // OpenGL ES 2 takes a streamed frame several times faster than desktop GL
  // where both run in software; any other renderer will do when it is missing.
  for (int driver = 0; driver < SDL_GetNumRenderDrivers() && m.renderer == nullptr; ++driver) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(driver, &info) == 0 && SDL_strcmp(info.name, "opengles2") == 0 &&
        SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr)
      m.renderer = SDL_CreateRenderer(window->sdlWindow, driver, 0);
  }
  if (m.renderer == nullptr) m.renderer = SDL_CreateRenderer(window->sdlWindow, -1, 0);
  if (m.renderer == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    return false;
  }
  // No logical size: SDL would then hand us mouse positions already scaled,
  // and our own mapping (at pixel centres, borders to the nearest pixel) is
  // the one the pointer calls promise.
  // A 32-bit texture we fill ourselves: a 565 texture scaled onto a 32-bit
  // window falls to SDL's slow per-pixel path on some renderers.
  m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (m.texture == nullptr) {
    std::fprintf(stderr, "zorpa: %s\n", SDL_GetError());
    SDL_DestroyRenderer(m.renderer);
    m.renderer = nullptr;
    return false;
  }
  SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
  SDL_RenderClear(m.renderer);
  SDL_RenderPresent(m.renderer);
  return true;
}

void BackendPresent(const uint16_t* pixels, int width, int height, int pitchPixels) {
  SdlMachine& m = Machine();
  ++m.framesShown;
  for (int key = 0; key < 256; ++key)
    if (m.releasePending[key] && m.framesShown >= m.pressedAtFrame[key] + kFramesAKeyStaysDown)
      m.releasePending[key] = false;
  if (m.texture == nullptr) return;
  void* texturePixels = nullptr;
  int texturePitch = 0;
  if (SDL_LockTexture(m.texture, nullptr, &texturePixels, &texturePitch) != 0) return;
  for (int y = 0; y < height; ++y) {
    const uint16_t* source = pixels + y * pitchPixels;
    uint32_t* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texturePixels) + y * texturePitch);
    for (int x = 0; x < width; ++x) target[x] = m.rgb565ToXrgb[source[x]];
  }
  SDL_UnlockTexture(m.texture);
  double originX, originY, scale;
  FrameViewport(&originX, &originY, &scale);
  SDL_Rect frame{static_cast<int>(std::lround(originX)), static_cast<int>(std::lround(originY)),
                 static_cast<int>(std::lround(kFrameWidth * scale)), static_cast<int>(std::lround(kFrameHeight * scale))};
  SDL_RenderClear(m.renderer);
  SDL_RenderCopy(m.renderer, m.texture, nullptr, &frame);
  SDL_RenderPresent(m.renderer);
}

void BackendCloseDisplay() {
  SdlMachine& m = Machine();
  if (m.texture != nullptr) SDL_DestroyTexture(m.texture);
  if (m.renderer != nullptr) SDL_DestroyRenderer(m.renderer);
  m.texture = nullptr;
  m.renderer = nullptr;
}
