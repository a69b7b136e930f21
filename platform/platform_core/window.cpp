// The window, its messages, the boxes, the end of the process and the clock,
// written once over the host interface: the message queue the game reads, the
// registered class, and why the player cannot see the game now.
#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/platform_core/platform_core.h"
#include "platform/shared/audio.h"
#include "platform/shared/surface.h"

struct Window {
  WindowProc windowProc = nullptr;
};

namespace {

// Room for far more than a frame's worth of events; a message beyond it is
// dropped, as a full system queue would drop it.
constexpr size_t kQueueSize = 1024;

struct WindowState {
  Window window;
  WindowProc registeredProc = nullptr;
  bool open = false;
  Message queue[kQueueSize];
  size_t queueHead = 0;
  size_t queueCount = 0;
  // Why the player cannot see or reach the game now (DisplayLostWhileAway).
  bool hidden = false;        // minimised or unmapped
  bool switchedAway = false;  // the keyboard went to another window
};

WindowState state;

}  // namespace

void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_KEYDOWN && (GetAsyncKeyState(VK_SHIFT) & kKeyDownBit) != 0) lParam |= kShiftDownWithKey;
  QueueMessage(message, wParam, lParam);
}

void QueueMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (state.queueCount == kQueueSize) return;
  state.queue[(state.queueHead + state.queueCount) % kQueueSize] = Message{&state.window, message, wParam, lParam};
  ++state.queueCount;
}

size_t QueuedWindowMessages() { return state.queueCount; }

void DropQueuedMessages(uint32_t message) {
  size_t kept = 0;
  for (size_t i = 0; i < state.queueCount; ++i) {
    const Message& queued = state.queue[(state.queueHead + i) % kQueueSize];
    if (queued.message != message) state.queue[(state.queueHead + kept++) % kQueueSize] = queued;
  }
  state.queueCount = kept;
}

bool IsWindowOpen() { return state.open; }

void OrdinaryWindowSize(int roomWidth, int roomHeight, int* width, int* height) {
  int w = kOrdinaryWindowFactor * kScreenWidth, h = kOrdinaryWindowFactor * kScreenHeight;
  roomWidth = std::max(1, roomWidth);
  roomHeight = std::max(1, roomHeight);
  if (roomWidth < w || roomHeight < h) {
    const double fit = std::min(roomWidth / double(w), roomHeight / double(h));
    w = std::max(1, static_cast<int>(w * fit));
    h = std::max(1, static_cast<int>(h * fit));
  }
  *width = w;
  *height = h;
}

void TakeQuitMessage(uint32_t exitCode) { QueueMessage(WM_QUIT, exitCode, 0); }

void TakeWindowEvent(WindowEvent event) {
  switch (event) {
    case WindowEvent::CloseAsked: QueueMessage(WM_DESTROY, 0, 0); break;
    case WindowEvent::Exposed: QueueMessage(WM_PAINT, 0, 0); break;
    // DisplayLostWhileAway: as an exclusive display is lost when the player
    // switches away, the surfaces are lost the moment the window is hidden,
    // minimised or loses the keyboard, so no tick runs unseen; the window
    // reads as minimised until it is back, and the loop then restores them.
    case WindowEvent::Hidden:
      state.hidden = true;
      TakeKeyboardLost();
      MarkAllSurfacesLost();
      break;
    case WindowEvent::FocusLost:
      state.switchedAway = true;
      TakeKeyboardLost();
      MarkAllSurfacesLost();
      break;
    case WindowEvent::Shown:
      // Shown again, the window is in front of the player; a desktop gives it
      // the keyboard with it, and without a window manager nothing else would.
      state.hidden = false;
      state.switchedAway = false;
      break;
    case WindowEvent::FocusGained: state.switchedAway = false; break;
    case WindowEvent::DisplayLost: MarkAllSurfacesLost(); break;
  }
}

void ForgetPlatformState() {
  WindowProc registered = state.registeredProc;
  state.open = false;
  state.queueHead = 0;
  state.queueCount = 0;
  state.hidden = false;
  state.switchedAway = false;
  state.registeredProc = registered;
  ForgetInputState();
}

// --- platform.h ---

bool RegisterClassA(const WindowClass* windowClass) {
  state.registeredProc = windowClass->windowProc;
  // The class asks for its icon by a name no resource carries; the host takes
  // the game's icon from its picture file instead.
  return true;
}

Window* CreateWindowExA(const char*, const char* title, int, int) {
  if (!HostOpenWindow(title)) return nullptr;
  state.window.windowProc = state.registeredProc;
  state.open = true;
  UseHostDisplay(HostDisplay());
  UseHostAudio(HostAudio());
  return &state.window;
}

void ShowWindow(Window*, int) { HostShowWindow(); }
void UpdateWindow(Window*) { HostPollEvents(); }
void SetFocus(Window*) { HostFocusWindow(); }
int ShowCursor(bool show) { return HostShowPointer(show); }

bool IsIconic(Window*) { return state.hidden || state.switchedAway || HostWindowMinimised(); }

bool PeekMessageA(Message* message) {
  HostPollEvents();
  // AwayPausesPlay: surfaces made while the window was already away (a page opened in a tab
  // behind another) are lost like those it had when it went.
  if (state.hidden || state.switchedAway) MarkAllSurfacesLost();
  if (state.queueCount == 0) return false;
  *message = state.queue[state.queueHead];
  return true;
}

void WaitMessageOrClock(uint32_t dueTime) {
  while (true) {
    HostPollEvents();
    if (state.queueCount > 0) return;
    if (!HostWaitForEvent(dueTime)) return;
  }
}

int GetMessageA(Message* message) {
  if (state.queueCount == 0) {
    *message = Message{&state.window, WM_NULL, 0, 0};
    return 1;
  }
  *message = state.queue[state.queueHead];
  state.queueHead = (state.queueHead + 1) % kQueueSize;
  --state.queueCount;
  return message->message == WM_QUIT ? 0 : 1;
}

void TranslateMessage(const Message*) {}

intptr_t DispatchMessageA(const Message* message) {
  Window* window = message->window != nullptr ? message->window : &state.window;
  if (window->windowProc == nullptr) return 0;
  if (message->message != WM_KEYDOWN)
    return window->windowProc(window, message->message, message->wParam, message->lParam);
  BeginKeyDownDispatch(message->lParam);
  intptr_t result = window->windowProc(window, message->message, message->wParam, message->lParam);
  EndKeyDownDispatch();
  return result;
}

intptr_t DefWindowProcA(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }
void BeginPaint(Window*) {}
void EndPaint(Window*) {}

int MessageBoxA(Window* owner, const char* text, const char* caption, unsigned) {
  if (!HostShowBox(caption, text, owner != nullptr)) std::fprintf(stderr, "%s: %s\n", caption, text);
  return IDOK;
}

void ExitProcess(unsigned exitCode) {
  HostExit(exitCode);
  throw GameStopped{exitCode};
}

uint32_t timeGetTime() { return HostClock(); }
void Sleep(uint32_t milliseconds) { HostSleep(milliseconds); }
void SleepUntilClock(uint32_t dueTime) { HostSleepUntilClock(dueTime); }
int64_t CalendarTimeSeconds() { return HostCalendarTime(); }
