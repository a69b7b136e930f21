// The Windows host: the host interface of the platform core over the real
// window, DirectDraw, DirectSound and the clock (win32_system.h). Events from the window
// procedure are handed to the core as they happened; the core holds every
// rule of the game's platform calls.
#include "platform/host.h"
#include "platform/shared/audio.h"
#include "platform/shared/surface.h"
#include "platform/win32/win32_pad_map.h"
#include "platform/win32/win32_system.h"

namespace {

// A timed wait can end up to a millisecond after the time asked, so waits for
// a clock reading end this long before it and nap through the rest.
constexpr int32_t kNapLeadMs = 2;

// More pads than anyone plays with at once; the rest are not read.
constexpr int kMaxPads = 4;

// Set by the present when DirectDraw could not have the surfaces back; the
// core hears of it at the next poll.
bool displayLost = false;
// Set by Alt+Enter: the window moved under a pointer that did not, and the
// game hears where it is once a frame shows where the frame now lies.
bool pointerToFind = false;

// Where the frame goes in the client area: in an ordinary window scaled into
// it; in the exclusive mode unscaled at the screen's corner, wherever the
// window is and whatever its size (a desktop that kept its own mode).
FrameViewport FrameInWindow() {
  if (!IsDirectDrawWindowed()) {
    int32_t x = 0, y = 0;
    GetWin32ClientOrigin(&x, &y);
    FrameViewport frame;
    frame.x = -x;
    frame.y = -y;
    return frame;
  }
  int32_t width = kScreenWidth, height = kScreenHeight;
  GetWin32ClientSize(&width, &height);
  return FrameViewportIn(width, height);
}

Win32Viewport ViewportOf(const FrameViewport& frame) {
  Win32Viewport viewport;
  viewport.x = frame.x;
  viewport.y = frame.y;
  viewport.width = frame.width;
  viewport.height = frame.height;
  return viewport;
}

bool OpenWin32Display(Window*, int width, int height) {
  return width == kScreenWidth && height == kScreenHeight && OpenDirectDrawScreen();
}

void PresentWin32Frame(const uint16_t* pixels, int width, int height, int pitchPixels) {
  if (width != kScreenWidth || height != kScreenHeight) return;
  const FrameViewport frame = FrameInWindow();
  if (!PresentDirectDrawFrame(pixels, pitchPixels, ViewportOf(frame))) displayLost = true;
  else TakeFrameShownAt(frame);  // PointerOnThePicture
  if (pointerToFind && !displayLost) {
    pointerToFind = false;
    QueueWin32PointerWhereItIs();
  }
}

void CloseWin32Display() { CloseDirectDrawScreen(); }

constexpr HostDisplayCalls kWin32Display = {OpenWin32Display, PresentWin32Frame, CloseWin32Display};

// DirectSound mixes the effects itself: the grant is never pulled from.
bool OpenWin32Audio(AudioGrant* granted) {
  if (!OpenDirectSoundDevice()) return false;
  granted->rate = kMixRate;
  granted->channels = kMixChannels;
  return true;
}

void* MakeWin32Voice(const WaveFormat& format, uint32_t bytes) {
  Win32SoundFormat wave;
  wave.tag = format.formatTag;
  wave.channels = format.channels;
  wave.rate = format.samplesPerSec;
  wave.bitsPerSample = format.bitsPerSample;
  // From the samples themselves, as the rest of the sound code reads them: a
  // file's own block and rate fields may disagree with them.
  wave.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
  wave.bytesPerSecond = format.samplesPerSec * wave.blockAlign;
  return MakeDirectSoundBuffer(wave, bytes);
}

constexpr AudioVoices kWin32Voices = {MakeWin32Voice, FillDirectSoundBuffer, PlayDirectSoundBuffer,
                                      ReleaseDirectSoundBuffer};
constexpr HostAudioCalls kWin32Audio = {OpenWin32Audio, CloseDirectSoundDevice, nullptr, &kWin32Voices,
                                        CooperateWithDirectSound};

void HandOn(const Win32Event& event) {
  switch (event.kind) {
    case Win32EventKind::KeyDown: TakeKeyDown(event.key, event.shift, event.alt, event.repeat); break;
    case Win32EventKind::KeyUp: TakeKeyUp(event.key); break;
    case Win32EventKind::ButtonDown: TakeButton(true); break;
    case Win32EventKind::ButtonUp: TakeButton(false); break;
    case Win32EventKind::PointerMoved: TakePointerMotion(event.x, event.y); break;
    case Win32EventKind::Painted: TakeWindowEvent(WindowEvent::Exposed); break;
    case Win32EventKind::CloseAsked: TakeWindowEvent(WindowEvent::CloseAsked); break;
    case Win32EventKind::Minimised: TakeWindowEvent(WindowEvent::Hidden); break;
    case Win32EventKind::Restored: TakeWindowEvent(WindowEvent::Shown); break;
    case Win32EventKind::FocusLost: TakeWindowEvent(WindowEvent::FocusLost); break;
    case Win32EventKind::FocusGained: TakeWindowEvent(WindowEvent::FocusGained); break;
    case Win32EventKind::KeyboardLost: TakeKeyboardLost(); break;
    case Win32EventKind::QuitPosted: TakeQuitMessage(event.exitCode); break;
  }
}

}  // namespace

bool HostOpenWindow(const char* title) { return OpenWin32Window(title, title); }
const HostDisplayCalls* HostDisplay() { return &kWin32Display; }
const HostAudioCalls* HostAudio() { return &kWin32Audio; }
void HostShowWindow() { ShowWin32Window(); }
void HostFocusWindow() { FocusWin32Window(); }
int HostShowPointer(bool show) { return ShowWin32Pointer(show); }

void HostWindowSize(int* width, int* height) {
  int32_t w = kScreenWidth, h = kScreenHeight;
  GetWin32ClientSize(&w, &h);
  *width = w;
  *height = h;
}

bool HostWindowMinimised() { return IsWin32WindowMinimised(); }
void HostSwitchWindowMode() {
  SwitchDirectDrawMode();
  pointerToFind = true;
}
bool HostWarpPointer(int windowX, int windowY) { return PlaceWin32Pointer(windowX, windowY); }

void HostPollEvents() {
  Win32Event event;
  while (TakeWin32Event(&event)) HandOn(event);
  Win32JoystickReading joysticks[kMaxPads];
  const int count = ReadWin32Joysticks(joysticks, kMaxPads);
  PadState pads;
  for (int i = 0; i < count; ++i) pads = MergePads(pads, PadOfJoystick(joysticks[i]));
  TakePadState(pads);
  if (displayLost) {
    displayLost = false;
    TakeWindowEvent(WindowEvent::DisplayLost);
  }
}

bool HostWaitForEvent(uint32_t dueTime) {
  const auto left = [dueTime] { return static_cast<int32_t>(dueTime - ReadWin32Clock()); };
  const int32_t leftAtStart = left();
  if (leftAtStart <= 0) return false;
  // Any message for the thread ends the wait early.
  if (leftAtStart > kNapLeadMs && WaitForWin32Message(static_cast<uint32_t>(leftAtStart - kNapLeadMs))) return true;
  // The last stretch in naps, each a sleep and no round of the queue (under
  // Wine a round is a trip to its server); a message that comes meanwhile is
  // read by the core's pass at the reading, at most this stretch later.
  while (left() > 0) NapWin32();
  return false;
}

uint32_t HostClock() { return ReadWin32Clock(); }
void HostSleep(uint32_t milliseconds) { SleepWin32(milliseconds); }

void HostSleepUntilClock(uint32_t dueTime) {
  const int32_t left = static_cast<int32_t>(dueTime - ReadWin32Clock());
  if (left > kNapLeadMs) SleepWin32(static_cast<uint32_t>(left - kNapLeadMs));
}

int64_t HostCalendarTime() { return ReadWin32CalendarSeconds(); }

bool HostShowBox(const char* caption, const char* text, bool owned) { return ShowWin32Box(caption, text, owned); }

void HostExit(unsigned exitCode) { EndWin32Process(exitCode); }
