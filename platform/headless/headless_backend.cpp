// The window system, input and clock for tests: everything is scripted by the
// test through headless.h, nothing waits for real.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/surface.h"

// Stands in for the window system, input and clock with one global record: the Headless* setters
// change it and the platform calls read it, so a change shows at the next call. Messages go
// through a ring that HeadlessPostMessage fills, PeekMessageA looks into and GetMessageA empties,
// after which DispatchMessageA calls the window procedure. RegisterClassA has to come before
// CreateWindowExA, which copies the registered procedure into the window and installs the display
// backend. Frames shown through that backend are copied into the record and counted.
struct Window {
  WindowProc windowProc = nullptr;
};

namespace {

constexpr size_t kQueueSize = 1024;

struct HeadlessMachine {
  Window window;
  WindowProc registeredProc = nullptr;
  uint32_t clock = 0;
  uint32_t clockStep = 1;
  std::function<void(uint32_t)> idleWait;
  int64_t calendarTime = 0;
  bool keys[256] = {};
  Point pointer;
  Message queue[kQueueSize];
  // The oldest message sits at queueHead and the next free slot is (queueHead + queueCount) %
  // kQueueSize. With head 1023 and count 2, slots 1023 and 0 are taken and the next message goes
  // into slot 1.
  size_t queueHead = 0;
  size_t queueCount = 0;
  bool minimised = false;
  bool failWindow = false;
  bool failDisplay = false;
  std::vector<std::string> boxes;
  uint64_t framesPresented = 0;
  std::vector<uint16_t> lastFrame = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
};

HeadlessMachine machine;

bool OpenHeadlessDisplay(Window*, int, int) { return !machine.failDisplay; }

void PresentHeadlessFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  // Clipped to the record's 640 x 480, so a larger frame can't write past its end; a smaller one
  // leaves the rest of the previous picture in place.
  int rows = std::min(height, kScreenHeight);
  int columns = std::min(width, kScreenWidth);
  for (int y = 0; y < rows; ++y) {
    std::copy(pixels + y * pitchPixels, pixels + y * pitchPixels + columns,
              machine.lastFrame.begin() + y * kScreenWidth);
  }
  ++machine.framesPresented;
}

void CloseHeadlessDisplay() {}

constexpr DisplayBackend kHeadlessDisplay = {OpenHeadlessDisplay, PresentHeadlessFrame, CloseHeadlessDisplay};

}  // namespace

void HeadlessReset() {
  // The registered procedure outlives the reset, so CreateWindowExA works again without a second
  // RegisterClassA.
  WindowProc proc = machine.registeredProc;
  machine.clock = 0;
  machine.clockStep = 1;
  machine.idleWait = nullptr;
  machine.calendarTime = 0;
  std::fill(std::begin(machine.keys), std::end(machine.keys), false);
  machine.pointer = Point{};
  machine.queueHead = 0;
  machine.queueCount = 0;
  machine.minimised = false;
  machine.failWindow = false;
  machine.failDisplay = false;
  machine.boxes.clear();
  machine.framesPresented = 0;
  std::fill(machine.lastFrame.begin(), machine.lastFrame.end(), 0);
  machine.registeredProc = proc;
  HeadlessResetAudio();
}

void HeadlessSetClock(uint32_t milliseconds) { machine.clock = milliseconds; }
void HeadlessAdvanceClock(uint32_t milliseconds) { machine.clock += milliseconds; }
void HeadlessSetClockStep(uint32_t millisecondsPerRead) { machine.clockStep = millisecondsPerRead; }
uint32_t HeadlessClock() { return machine.clock; }
void HeadlessSetIdleWait(std::function<void(uint32_t)> wait) { machine.idleWait = std::move(wait); }

void HeadlessSetKey(int virtualKey, bool down) { machine.keys[virtualKey & 0xFF] = down; }
void HeadlessReleaseAllKeys() { std::fill(std::begin(machine.keys), std::end(machine.keys), false); }
void HeadlessSetPointer(int x, int y) { machine.pointer = Point{x, y}; }
Point HeadlessPointer() { return machine.pointer; }

void HeadlessPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A full queue drops the new message and keeps the older ones; the sender isn't told.
  if (machine.queueCount == kQueueSize) return;
  Message& slot = machine.queue[(machine.queueHead + machine.queueCount) % kQueueSize];
  slot = Message{&machine.window, message, wParam, lParam};
  ++machine.queueCount;
}
size_t HeadlessQueuedMessages() { return machine.queueCount; }

void HeadlessSetMinimised(bool minimised) { machine.minimised = minimised; }
void HeadlessLoseDisplay() { MarkAllSurfacesLost(); }
void HeadlessFailWindow(bool fail) { machine.failWindow = fail; }
void HeadlessFailDisplay(bool fail) { machine.failDisplay = fail; }

const std::vector<std::string>& HeadlessMessageBoxes() { return machine.boxes; }
uint64_t HeadlessFramesPresented() { return machine.framesPresented; }
const std::vector<uint16_t>& HeadlessLastFrame() { return machine.lastFrame; }

// --- platform.h ---

bool RegisterClassA(const WindowClass* windowClass) {
  machine.registeredProc = windowClass->windowProc;
  return true;
}

Window* CreateWindowExA(const char*, const char*, int, int) {
  if (machine.failWindow) return nullptr;
  machine.window.windowProc = machine.registeredProc;
  UseDisplayBackend(&kHeadlessDisplay);
  return &machine.window;
}

void ShowWindow(Window*, int) {}
void UpdateWindow(Window*) {}
void SetFocus(Window*) {}
int ShowCursor(bool show) { return show ? 0 : -1; }
bool IsIconic(Window*) { return machine.minimised; }

bool PeekMessageA(Message* message) {
  if (machine.queueCount == 0) return false;
  *message = machine.queue[machine.queueHead];
  return true;
}

void WaitMessageOrClock(uint32_t dueTime) {
  // A waiting message ends the wait before the sleeper runs. With no sleeper set, the call returns
  // with the clock unmoved.
  if (machine.idleWait && machine.queueCount == 0) machine.idleWait(dueTime);
}

int GetMessageA(Message* message) {
  // Windows would block here; an empty queue yields WM_NULL and 1 instead, so a message loop keeps
  // running. The answer 0 is kept for WM_QUIT, which is taken off the queue like the rest.
  if (machine.queueCount == 0) {
    *message = Message{&machine.window, WM_NULL, 0, 0};
    return 1;
  }
  *message = machine.queue[machine.queueHead];
  machine.queueHead = (machine.queueHead + 1) % kQueueSize;
  --machine.queueCount;
  return message->message == WM_QUIT ? 0 : 1;
}

void TranslateMessage(const Message*) {}

intptr_t DispatchMessageA(const Message* message) {
  // A message naming no window goes to the game's one; without a procedure the answer is 0.
  Window* window = message->window != nullptr ? message->window : &machine.window;
  if (window->windowProc == nullptr) return 0;
  return window->windowProc(window, message->message, message->wParam, message->lParam);
}

intptr_t DefWindowProcA(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }
void BeginPaint(Window*) {}
void EndPaint(Window*) {}

void HeadlessForgetMessageBoxes() { machine.boxes.clear(); }

int MessageBoxA(Window*, const char* text, const char* caption, unsigned) {
  machine.boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

void ExitProcess(unsigned exitCode) { throw HeadlessExit{exitCode}; }

int16_t GetAsyncKeyState(int virtualKey) {
  // The mask folds codes into the 256-entry table: 321 reads key 65.
  return machine.keys[virtualKey & 0xFF] ? static_cast<int16_t>(kKeyDownBit) : 0;
}
int16_t GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool GetCursorPos(Point* point) {
  *point = machine.pointer;
  return true;
}

bool SetCursorPos(int x, int y) {
  // Clamped to the frame, as HeadlessSetPointer isn't: (700, -5) becomes (639, 0).
  machine.pointer = Point{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
  return true;
}

uint32_t timeGetTime() {
  // The reading is taken before the step: at clock 10 with step 1 this answers 10 and leaves 11.
  // That step is what ends a loop polling for a later time; with step 0 it would spin unless
  // something else moves the clock.
  uint32_t now = machine.clock;
  machine.clock += machine.clockStep;
  return now;
}

void Sleep(uint32_t milliseconds) { machine.clock += milliseconds; }
// The polling after it moves the scripted clock, read by read.
void SleepUntilClock(uint32_t) {}
int64_t CalendarTimeSeconds() { return machine.calendarTime; }
void HeadlessSetCalendarTime(int64_t seconds) { machine.calendarTime = seconds; }

// Keys are read live from the table, so there are no per-frame presses to close or drop.
void EndInputFrame() {}
void DiscardKeyPresses() {}
