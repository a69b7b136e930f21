// The headless host, for tests: a machine the test scripts through
// headless.h, whose clock moves only as the test says; nothing waits for real.
// Every rule of the platform calls is the platform core's.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/shared/surface.h"

namespace {

// Answers the platform core's Host* calls from one global record that the tests script. Keys,
// pointer and queued messages aren't in it: their setters pass straight to the core, which holds
// them. Raw events wait in the record until HostPollEvents runs them, and the Take* calls inside
// them carry the input to the core. Warps, mode switches, boxes and frames go the other way,
// recorded as the core asks for them and read back by the tests. With state on both sides, a reset
// has to clear the record, the core and the audio.
struct HeadlessMachine {
  uint32_t clock = 0;
  uint32_t clockStep = 1;
  std::function<void(uint32_t)> idleWait;
  int64_t calendarTime = 0;
  std::vector<std::function<void()>> pendingEvents;
  // At the frame's own size, window pixels and frame pixels coincide, so pended motions need no
  // scaling until a test sets another size.
  int windowWidth = kScreenWidth;
  int windowHeight = kScreenHeight;
  std::vector<Point> warps;
  uint32_t windowModeSwitches = 0;
  bool minimised = false;
  bool exitReturns = false;
  bool failWindow = false;
  bool failDisplay = false;
  std::vector<std::string> boxes;
  uint64_t framesPresented = 0;
  // Sized once here and overwritten in place, since PresentHeadlessFrame copies by position.
  // HeadlessLastFrame hands out a reference, so a caller that compares two frames has to copy the
  // first.
  std::vector<uint16_t> lastFrame = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
};

HeadlessMachine machine;

bool OpenHeadlessDisplay(Window*, int, int) { return !machine.failDisplay; }

void PresentHeadlessFrame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  int rows = std::min(height, kScreenHeight);
  int columns = std::min(width, kScreenWidth);
  for (int y = 0; y < rows; ++y) {
    std::copy(pixels + y * pitchPixels, pixels + y * pitchPixels + columns,
              machine.lastFrame.begin() + y * kScreenWidth);
  }
  ++machine.framesPresented;
}

void CloseHeadlessDisplay() {}

constexpr HostDisplayCalls kHeadlessDisplay = {OpenHeadlessDisplay, PresentHeadlessFrame, CloseHeadlessDisplay};

}  // namespace

void HeadlessReset() {
  machine.clock = 0;
  machine.clockStep = 1;
  machine.idleWait = nullptr;
  machine.calendarTime = 0;
  // Events still pending are dropped unrun, so none from an earlier test reaches the cleared core.
  machine.pendingEvents.clear();
  machine.windowWidth = kScreenWidth;
  machine.windowHeight = kScreenHeight;
  machine.warps.clear();
  machine.windowModeSwitches = 0;
  machine.minimised = false;
  machine.exitReturns = false;
  machine.failWindow = false;
  machine.failDisplay = false;
  machine.boxes.clear();
  machine.framesPresented = 0;
  std::fill(machine.lastFrame.begin(), machine.lastFrame.end(), 0);
  ForgetPlatformState();
  HeadlessResetAudio();
}

void HeadlessSetClock(uint32_t milliseconds) { machine.clock = milliseconds; }
void HeadlessAdvanceClock(uint32_t milliseconds) { machine.clock += milliseconds; }
void HeadlessSetClockStep(uint32_t millisecondsPerRead) { machine.clockStep = millisecondsPerRead; }
uint32_t HeadlessClock() { return machine.clock; }
void HeadlessSetIdleWait(std::function<void(uint32_t)> wait) { machine.idleWait = std::move(wait); }

void HeadlessSetKey(int virtualKey, bool down) { SetKeyHeld(virtualKey, down); }
void HeadlessReleaseAllKeys() {
  for (int key = 0; key < 256; ++key) SetKeyHeld(key, false);
}
void HeadlessSetPointer(int x, int y) { SetPointerInFrame(x, y); }
Point HeadlessPointer() {
  Point point;
  // Read through the game's own call, so the test sees the position the game sees.
  GetCursorPos(&point);
  return point;
}

void HeadlessPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostWindowMessage(message, wParam, lParam);
}
size_t HeadlessQueuedMessages() { return QueuedWindowMessages(); }

void HeadlessPendEvent(std::function<void()> event) { machine.pendingEvents.push_back(std::move(event)); }
void HeadlessSetWindowSize(int width, int height) {
  machine.windowWidth = width;
  machine.windowHeight = height;
}
const std::vector<Point>& HeadlessWarps() { return machine.warps; }
uint32_t HeadlessWindowModeSwitches() { return machine.windowModeSwitches; }

void HeadlessSetMinimised(bool minimised) { machine.minimised = minimised; }
void HeadlessLoseDisplay() { MarkAllSurfacesLost(); }
void HeadlessFailWindow(bool fail) { machine.failWindow = fail; }
void HeadlessFailDisplay(bool fail) { machine.failDisplay = fail; }

const std::vector<std::string>& HeadlessMessageBoxes() { return machine.boxes; }
uint64_t HeadlessFramesPresented() { return machine.framesPresented; }
const std::vector<uint16_t>& HeadlessLastFrame() { return machine.lastFrame; }

// --- host.h ---

bool HostOpenWindow(const char*) { return !machine.failWindow; }
const HostDisplayCalls* HostDisplay() { return &kHeadlessDisplay; }
void HostShowWindow() {}
void HostFocusWindow() {}
int HostShowPointer(bool show) { return show ? 0 : -1; }

void HostWindowSize(int* width, int* height) {
  *width = machine.windowWidth;
  *height = machine.windowHeight;
}

bool HostWindowMinimised() { return machine.minimised; }
void HostSwitchWindowMode() { ++machine.windowModeSwitches; }

bool HostWarpPointer(int windowX, int windowY) {
  // The pointer itself isn't moved here. The answer true makes the core expect a motion for the
  // warp and skip it.
  machine.warps.push_back(Point{windowX, windowY});
  // The test delivers the warp's own motion, if it wants one, as a pending event.
  return true;
}

void HostPollEvents() {
  // Taken out first: an event may pend another, which waits for the next poll.
  std::vector<std::function<void()>> events;
  // Walking pendingEvents itself would break when an event pends another, since growing a vector
  // can invalidate its iterators. With A and B pending and A pending C, this poll runs A and B and
  // the next one C. If an event throws, those after it are lost.
  events.swap(machine.pendingEvents);
  for (const std::function<void()>& event : events) event();
}

bool HostWaitForEvent(uint32_t dueTime) {
  // The sleeper may move the clock, post messages or pend events. The answer stays false even
  // then: true would make the core poll and ask again, which would not end with no sleeper and an
  // unmoving clock.
  if (machine.idleWait) machine.idleWait(dueTime);
  return false;
}

uint32_t HostClock() {
  uint32_t now = machine.clock;
  machine.clock += machine.clockStep;
  return now;
}

void HostSleep(uint32_t milliseconds) { machine.clock += milliseconds; }
// The polling after it moves the scripted clock, read by read.
void HostSleepUntilClock(uint32_t) {}
int64_t HostCalendarTime() { return machine.calendarTime; }
void HeadlessSetCalendarTime(int64_t seconds) { machine.calendarTime = seconds; }

void HeadlessForgetMessageBoxes() { machine.boxes.clear(); }

bool HostShowBox(const char* caption, const char* text, bool) {
  // The box counts as dismissed at once; answering true also keeps the core from writing the text
  // to standard error.
  machine.boxes.push_back(std::string(caption) + ": " + text);
  return true;
}

void HeadlessSetExitReturns(bool returns) { machine.exitReturns = returns; }

void HostExit(unsigned exitCode) {
  // By default the throw unwinds out of the game into the test. Once exits return, the value isn't
  // recorded here and the core stops the game with GameStopped.
  if (!machine.exitReturns) throw HeadlessExit{exitCode};
}
