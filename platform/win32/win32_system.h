// The Windows host's system side, as the rest of the host sees it: the real
// window, DirectDraw and DirectSound behind plain types. The files that
// implement it include <windows.h>; the files that call it include the game's
// platform headers. The two cannot meet in one file, since both define
// HRESULT, the VK_* and WM_* names and the calls the game makes, so this
// header includes neither. Everything here runs on the one game thread.
#pragma once
#include <cstddef>
#include <cstdint>

// --- The game's folder (win32_folder.cpp) ---

// Before the game starts: true when the working folder holds the game's
// files, or when the executable's folder does and is now the working folder.
// Otherwise one box has said which folders were looked in, and false.
bool FindWin32GameFolder();

// --- Window, messages and clock (win32_window.cpp) ---

// What happened to the window, in the order it happened.
enum class Win32EventKind : uint8_t {
  KeyDown,       // key: a virtual key; repeat: sent again while held; shift, alt: down with it
  KeyUp,         // key
  ButtonDown,    // the left button
  ButtonUp,      // the left button
  PointerMoved,  // x, y: client-area pixels
  Painted,       // the window was exposed
  CloseAsked,    // the close button, Alt+F4 or the desktop's quit
  Minimised,
  Restored,
  FocusLost,  // another program has the keyboard
  FocusGained,
  KeyboardLost,  // another window (a box, another program) has the keyboard
  QuitPosted,    // the quit message; exitCode: its wParam
};

struct Win32Event {
  Win32EventKind kind = Win32EventKind::Painted;
  int32_t key = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool repeat = false;
  bool shift = false;
  bool alt = false;
  uint32_t exitCode = 0;
};

// Start-up: the class and the one top-most borderless window covering the
// screen; false when no window can be had. The icon is the executable's own,
// built in as a resource.
bool OpenWin32Window(const char* className, const char* title);
void ShowWin32Window();
// Brings the window to the front with the keyboard.
void FocusWin32Window();
// The next event, reading the window's messages when none is left; false
// when there is none now. Never blocks.
bool TakeWin32Event(Win32Event* event);
// Blocks until a message arrives for the thread or `milliseconds` pass; true
// when a message may be waiting.
bool WaitForWin32Message(uint32_t milliseconds);
// Sleeps for less than a millisecond where the system can (up to its next
// tick where it cannot), for the last stretch before a clock reading.
void NapWin32();
// True while the system says the window is minimised.
bool IsWin32WindowMinimised();
// The client area's size; the frame's before the window exists.
void GetWin32ClientSize(int32_t* width, int32_t* height);
// The room the work area leaves an ordinary window's client area, once its
// title bar and borders are counted.
void GetWin32OrdinaryRoom(int32_t* width, int32_t* height);
// Where the client area's corner is on the screen.
void GetWin32ClientOrigin(int32_t* x, int32_t* y);
// The answer of ShowCursor: the display count.
int ShowWin32Pointer(bool show);
// Queues a motion to wherever the system pointer is now, in client pixels.
void QueueWin32PointerWhereItIs();
// Moves the system pointer to a point of the client area; true when it moved,
// so that a motion to that point will be reported.
bool PlaceWin32Pointer(int32_t clientX, int32_t clientY);
// A modal box with one OK button, owned by the game window when `owned`,
// the pointer shown while it is up.
bool ShowWin32Box(const char* caption, const char* text, bool owned);
[[noreturn]] void EndWin32Process(unsigned exitCode);

// The multimedia clock in milliseconds, its period set to 1 ms at start so
// that waits end on time.
uint32_t ReadWin32Clock();
void SleepWin32(uint32_t milliseconds);
int64_t ReadWin32CalendarSeconds();

// --- Display (win32_ddraw.cpp) ---

// Where the 640 x 480 frame lies in the window's client area, in client
// pixels; the caller works it out (the same geometry maps the pointer).
struct Win32Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 640;
  int32_t height = 480;
};

// DirectDraw in the exclusive full-screen 640 x 480 x 16 mode: a primary
// surface with one attached back buffer. False when any part is refused.
bool OpenDirectDrawScreen();
// Copies a 640 x 480 RGB565 frame into the back buffer and from there onto the
// primary surface (in a window, onto the viewport with black around it).
// Surfaces lost meanwhile are restored first; false when they cannot be yet
// and nothing was shown.
bool PresentDirectDrawFrame(const uint16_t* pixels, int32_t pitchPixels, const Win32Viewport& viewport);
// True while DirectDraw reports the primary surface lost.
bool IsDirectDrawLost();
// Restores the lost surfaces (and the exclusive mode); true when they are back.
bool RestoreDirectDrawScreen();
// Alt+Enter: from the exclusive mode to an ordinary window with a clipper,
// sized by the core's rule once the desktop has its own mode back, and back.
void SwitchDirectDrawMode();
// The platform core's rule for the ordinary window's size (host.h), declared
// again here for the files that cannot include the core's headers.
void OrdinaryWindowSize(int roomWidth, int roomHeight, int* width, int* height);
bool IsDirectDrawWindowed();
// Gives the desktop its mode back and frees every DirectDraw object.
void CloseDirectDrawScreen();

// --- Sound (win32_dsound.cpp) ---

// An effect's wave format, as the game's WAVE file gives it.
struct Win32SoundFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// The default DirectSound device; false when there is none.
bool OpenDirectSoundDevice();
// The normal cooperative level for the game's window, asked for as a step of
// its own; false when refused.
bool CooperateWithDirectSound();
// A secondary buffer of `bytes` bytes in `format`, silent; null when the
// device refuses it.
void* MakeDirectSoundBuffer(const Win32SoundFormat& format, uint32_t bytes);
// Writes the buffer's whole contents from its start.
bool FillDirectSoundBuffer(void* buffer, const uint8_t* bytes, uint32_t size);
// Plays the buffer once from `position`; one already playing starts again.
bool PlayDirectSoundBuffer(void* buffer, uint32_t position);
void ReleaseDirectSoundBuffer(void* buffer);
// Frees the device; its buffers must be released first.
void CloseDirectSoundDevice();

// --- Pads (win32_pad.cpp) ---

// One pad as the multimedia joystick calls read it.
struct Win32JoystickReading {
  uint32_t buttons = 0;   // bit n: the driver's button n + 1
  uint32_t hat = 0xFFFF;  // the point-of-view hat in hundredths of a degree; 0xFFFF at rest
  float x = 0, y = 0;     // the first two axes, -1 (left, up) to 1
};
// Every joystick plugged in now, at most `room` of them; how many were read.
// A joystick is looked for again only now and then while none answers at its
// number, since asking an empty one costs the caller's frame.
int ReadWin32Joysticks(Win32JoystickReading* readings, int room);
