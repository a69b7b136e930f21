// The host interface: what the platform core (platform/platform_core) needs of the
// system it runs on, and what it takes from it. The calls of platform.h are
// written once in the core, over these; a host (platform/sdl, platform/headless,
// and any other) implements the Host* calls and reports what the system does
// through the Take* calls, and holds nothing else: every rule of the game's
// platform calls lives in the core. Everything runs on the one game thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

struct HostAudioCalls;
struct HostDisplayCalls;

// --- What a host provides (the core calls these) ---

// CreateWindowExA: opens the system, then the one game window, hidden,
// covering the desktop, with the game's icon. False when no window can be had,
// or only one nobody would see; the host has then said why on standard error.
bool HostOpenWindow(const char* title);
// The screen the surfaces show frames on (surface.h); asked once the window is open.
const HostDisplayCalls* HostDisplay();
// The audio output the shared mixer is pulled by (audio.h); asked once the
// window is open, before the game creates its sound device.
const HostAudioCalls* HostAudio();
// ShowWindow and SetFocus: the window is shown, then raised with the keyboard.
void HostShowWindow();
void HostFocusWindow();
// ShowCursor: the system pointer shown or hidden over the window; the answer
// is passed back to the game, which ignores it.
int HostShowPointer(bool show);
// The window's size in its own pixels, where pointer motion is reported
// (frame size before the window exists).
void HostWindowSize(int* width, int* height);
// True while the system itself says the window is minimised.
bool HostWindowMinimised();
// Alt+Enter: the window from covering the desktop to an ordinary one and back.
void HostSwitchWindowMode();
// Moves the system pointer to a point of the window. True when the move will
// be reported back as a motion of its own (TakePointerMotion), which the core
// then skips; false when the system cannot move the pointer.
bool HostWarpPointer(int windowX, int windowY);

// Hands every event the system holds now to the core, through the Take*
// calls below, in the order they happened. Never blocks.
void HostPollEvents();
// Blocks until an event may be waiting or the clock reads `dueTime`
// (difference modulo 2^32), whichever is first; it may return early. True
// when it returns before `dueTime`: the core polls and asks again. False once
// the clock has reached `dueTime` (a host may sleep out the last stretch
// before it, watching nothing, and then answer false), or when nothing can
// arrive by waiting (a scripted host); the core's next pass polls then.
bool HostWaitForEvent(uint32_t dueTime);

// timeGetTime: a 32-bit millisecond clock that only moves forward and wraps.
uint32_t HostClock();
// Sleep: lets that many milliseconds pass, looking at nothing.
void HostSleep(uint32_t milliseconds);
// SleepUntilClock: sleeps until shortly before the clock reads `dueTime`,
// never past it, so polling the clock after it still ends on that reading.
void HostSleepUntilClock(uint32_t dueTime);
// CalendarTimeSeconds: the calendar time in whole seconds.
int64_t HostCalendarTime();

// MessageBoxA: a modal box with one OK button, owned by the game window when
// `owned`; returns when the player has dismissed it. False when no box could
// be shown (the core then writes the text to standard error).
bool HostShowBox(const char* caption, const char* text, bool owned);
// ExitProcess: ends the process with the value. A host that cannot end the
// process (a page in a browser) releases what it holds and returns; the core
// then unwinds to the host's driver with GameStopped (platform.h).
void HostExit(unsigned exitCode);

// --- What the core takes from a host (inside HostPollEvents) ---

// A key went down, as a virtual key of a US keyboard; `repeat` for the
// system's auto-repeat of a held key. Shift and Alt as they were with it. For
// a host whose system names keys as Windows does (its letters by their labels).
void TakeKeyDown(int virtualKey, bool shiftDown, bool altDown, bool repeat);
void TakeKeyUp(int virtualKey);
// The same, for a host whose system names the physical key: its usage on the
// USB HID keyboard page (SDL's scancode), with the character its label shows
// on the player's layout (SDL's keycode, the browser's KeyboardEvent.key; 0
// when none). The core's key table makes the virtual key: letter keys are the
// letters the player sees, every other key the US key at that place
// (KeysByTheirLabels). The release lifts what the press gave.
void TakeKeyDownAt(int usage, uint32_t label, bool shiftDown, bool altDown, bool repeat);
void TakeKeyUpAt(int usage);
// The key table itself, for the hosts and their tests: the virtual key of a
// physical key and its label (0 for a key the game has no use for), and the
// usage of a key by the browser's name for it (KeyboardEvent.code; 0 for none).
int VirtualKeyOfKey(int usage, uint32_t label);
int KeyUsageOfCode(const char* code);
// KeyboardLostReleasesKeys: the keyboard went to another window or program,
// which gets the key-ups from now on; every held key and the button read up
// until pressed again. A host reports it when the system says so; losing the
// focus or being hidden (TakeWindowEvent) reports it too.
void TakeKeyboardLost();
// The left button.
void TakeButton(bool down);
// The pointer moved to a point of the window, in window pixels.
void TakePointerMotion(int windowX, int windowY);

enum class WindowEvent {
  CloseAsked,   // the close button, or the desktop asks the game to quit
  Exposed,      // the window must be painted again
  Hidden,       // minimised or unmapped
  Shown,        // shown, restored or maximised: in front of the player again
  FocusLost,    // the keyboard went to another window
  FocusGained,  // the keyboard is back
  DisplayLost,  // the system took the frames' memory (a reset render device)
};
void TakeWindowEvent(WindowEvent event);
// The system's quit message reached the game's thread: the main loop ends
// with exitCode as the process's status, after the messages before it.
void TakeQuitMessage(uint32_t exitCode);

// --- A gamepad (inside HostPollEvents) ---

// The buttons the game answers to, by their number in the standard pad layout
// (the browser's Gamepad API numbers them so; the other hosts map theirs onto
// it). Bit n of PadState::buttons is button n.
enum PadButton : int {
  kPadA = 0,
  kPadB = 1,
  kPadX = 2,
  kPadY = 3,
  kPadBack = 8,
  kPadStart = 9,
  kPadUp = 12,
  kPadDown = 13,
  kPadLeft = 14,
  kPadRight = 15,
};
struct PadState {
  uint32_t buttons = 0;
  // The left stick, each axis from -1 (left, up) to 1 (right, down).
  float stickX = 0;
  float stickY = 0;
};
// Every pad the host holds, as it reads now, merged into one (MergePads):
// reported at every poll, an empty state once no pad is left. The core turns
// it into the game's keys (pad.cpp); a host that never reports it has no pad,
// and nothing changes.
void TakePadState(const PadState& pad);
// Two pads played at once: a button held on either, the stick pushed further.
PadState MergePads(const PadState& a, const PadState& b);

// --- For a host whose input is a script rather than events (tests) ---

// The key or button reads exactly as set from the next poll: no short-tap
// hold, no repeats.
void SetKeyHeld(int virtualKey, bool down);
// The pointer in frame pixels, as given (not clamped).
void SetPointerInFrame(int x, int y);
// Queues a message for the game window. A key-down carries Shift as it reads
// now, as a key typed this moment would.
void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
size_t QueuedWindowMessages();
// Back to a process that has opened no window: no messages, keys up, pointer
// at (0, 0), the window in front of the player. The registered class stays.
void ForgetPlatformState();

// --- Shared geometry, for the host's present and the core's pointer mapping ---

// Where the 640 x 480 frame lies in a window of that size, in window pixels:
// centred, black around, from twice the frame's size up by the largest whole
// factor that fits, below that as large as fits (EvenPixels). The one geometry
// that both the present and the pointer mapping use, so a point on the screen
// always maps to the frame pixel shown under it.
struct FrameViewport {
  int x = 0;
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
};
FrameViewport FrameViewportIn(int windowWidth, int windowHeight);
// PointerOnThePicture: where the host's present has just put the frame, in
// window pixels; the pointer maps through it from then on, so it reads the
// frame pixel shown under it in every mode (an exclusive mode that draws the
// frame unscaled in a larger window, say). Until a host reports, the pointer
// maps through FrameViewportIn of the window's size.
void TakeFrameShownAt(const FrameViewport& where);
// AltEnterWindow: the client size of the ordinary window, given the room the
// desktop leaves for it once its decorations are counted: twice the frame
// where that fits, else the frame's shape as large as fits.
void OrdinaryWindowSize(int roomWidth, int roomHeight, int* width, int* height);
// The factor the ordinary window opens at, where the room allows.
constexpr int kOrdinaryWindowFactor = 2;
// The smallest whole factor the frame is scaled by; below it the viewport is
// filled by filtering (EvenPixels).
constexpr int kSmallestWholeFactor = 2;
