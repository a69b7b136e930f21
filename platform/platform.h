// The window system, input and clock that the game calls, named after the
// operations it uses. The platform core (platform/platform_core) implements this file
// once, over the host interface (platform/host.h) that each host provides:
// platform/sdl (Linux), platform/win32 (Windows), platform/web (a browser
// page) and platform/headless (tests). Everything here runs on the one game
// thread.
#pragma once
#include <cstdint>

#include "platform/screen.h"

using HRESULT = int32_t;
using COLORREF = uint32_t;  // red in the low byte, then green, then blue

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

// Virtual-key codes of a US keyboard, as the game and its name entry use them.
// Letter and digit keys have no names: a letter key's code is its capital
// ('A' to 'Z', 0x41 to 0x5A) and a digit key's its digit ('0' to '9', 0x30 to
// 0x39), so code writes them as those characters.
enum VirtualKey : int {
  VK_LBUTTON = 0x01,
  VK_BACK = 0x08,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_NUMPAD0 = 0x60,  // keypad runs 0x60 to 0x6F
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,  // function keys run 0x70 to 0x7B
  VK_F12 = 0x7B,
  VK_OEM_1 = 0xBA,       // ;:
  VK_OEM_PLUS = 0xBB,    // =+
  VK_OEM_COMMA = 0xBC,   // ,<
  VK_OEM_MINUS = 0xBD,   // -_
  VK_OEM_PERIOD = 0xBE,  // .>
  VK_OEM_2 = 0xBF,       // /?
  VK_OEM_3 = 0xC0,       // `~
  VK_OEM_4 = 0xDB,       // [{
  VK_OEM_5 = 0xDC,       // \|
  VK_OEM_6 = 0xDD,       // ]}
  VK_OEM_7 = 0xDE,       // '"
};

// Bit 15 of a key-state answer: the key is down.
constexpr uint16_t kKeyDownBit = 0x8000;

enum WindowMessage : uint32_t {
  WM_NULL = 0x0000,
  WM_DESTROY = 0x0002,
  WM_PAINT = 0x000F,
  WM_QUIT = 0x0012,
  WM_KEYDOWN = 0x0100,
};

struct Window;  // the one game window; opaque to the game

using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
  Window* window = nullptr;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct WindowClass {
  const char* className = nullptr;
  WindowProc windowProc = nullptr;
  const char* iconName = nullptr;  // looked up by name; this game ships none, so none is found
};

constexpr unsigned MB_OK = 0;
constexpr int IDOK = 1;

// --- Window and messages (start-up and the main loop) ---

// Start-up registers the class once before creating the window. The result is ignored.
bool RegisterClassA(const WindowClass* windowClass);

// Start-up creates the one window: borderless, top-most, covering the screen,
// showing the 640 x 480 frame, with the game's icon (gfx/icon.bmp in the
// working directory) when that file is there. Alt+Enter, handled by the
// platform alone, turns it into an ordinary window and back. Returns null when
// no window or display can be had, and also when the only display would show
// nothing (the host then says why on standard error); the caller then ends
// without a message of its own.
Window* CreateWindowExA(const char* className, const char* title, int width, int height);

// Start-up shows the window, gives it the keyboard and hides the system pointer.
void ShowWindow(Window* window, int showCommand);
void UpdateWindow(Window* window);
void SetFocus(Window* window);
int ShowCursor(bool show);

// The main loop asks after every frame whether the window is minimised. It
// also reads true while the window is hidden or has lost the keyboard to
// another window, until it is shown or has the keyboard again; the display
// is lost the moment the window goes, so no tick runs while the player is away.
bool IsIconic(Window* window);

// The main loop polls: true when a message waits, without removing it. Never blocks.
bool PeekMessageA(Message* message);
// The main loop, at the end of an idle pass that leaves no frame due yet:
// blocks until a message waits or timeGetTime reads `dueTime` (difference
// modulo 2^32), whichever comes first, taking no message. It is never late,
// and it may return early; the loop then simply asks again.
void WaitMessageOrClock(uint32_t dueTime);
// Takes the next message; the main loop calls it only after PeekMessageA said
// one waits (on an empty queue it takes a WM_NULL). Returns 0 for WM_QUIT.
int GetMessageA(Message* message);
void TranslateMessage(const Message* message);
// Calls the window procedure of the registered class with the message.
intptr_t DispatchMessageA(const Message* message);
// What every window procedure returns.
intptr_t DefWindowProcA(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// WM_PAINT handling: marks the window painted; nothing is drawn.
void BeginPaint(Window* window);
void EndPaint(Window* window);

// A modal box; returns when the player has dismissed it. Falls back to standard
// error when no display can show it.
int MessageBoxA(Window* owner, const char* text, const char* caption, unsigned type);

// Ends the process at once with the given exit value (the headless host
// throws HeadlessExit instead, so a test can catch the end). On a host that
// cannot end the process (a browser page) it throws GameStopped, which the
// game's entry (AdvanceGame, platform/game_entry.h) turns into its stop.
[[noreturn]] void ExitProcess(unsigned exitCode);
struct GameStopped {
  unsigned exitCode;
};

// --- Input (polled once per frame by the ticks) ---

// Bit 15 set while the key or button is down at the moment of the call. While
// a key-down message is being dispatched, Shift (VK_SHIFT) reads as it was when
// that key went down, so a typed key keeps the case it was typed with however
// late its message is handled.
int16_t GetAsyncKeyState(int virtualKey);
// Asked only when flushing input; same answer as GetAsyncKeyState.
int16_t GetKeyState(int virtualKey);

// Start-up calls this after its first flush of the key state, before the window
// exists, and at the end of its second, and nothing else calls it. Every key
// and button press made until then is forgotten: key-down messages not yet
// taken are dropped, a short tap no longer reads down, and a key still held
// reads up (and sends no repeats) until it is let go and pressed again. So
// nothing pressed during start-up acts in the game. Before the window exists
// there is nothing to forget, and it does nothing.
void DiscardKeyPresses();

// The main loop calls this once on every frame pass, after the tick (whether
// or not one ran), and nothing else calls it. A key tapped and let go between
// two frames must still be seen by the polls: its release reaches the key
// state only after two of these calls have passed since the press, so the
// ticks of the next two frames read it down. The caller relies on nothing
// else. Keys a test scripts (SetKeyHeld, host.h) read as set, with no hold.
void EndInputFrame();

// The pointer in 640 x 480 frame pixels.
bool GetCursorPos(Point* point);
// Moves the pointer; it is kept on the frame, so the next GetCursorPos reads
// the clamped point. The motion the move itself causes is not the player's.
bool SetCursorPos(int x, int y);

// --- Clock ---

// 32-bit millisecond clock that only moves forward and wraps at 2^32.
uint32_t timeGetTime();
// Sleep and SleepUntilClock make the waits that the game's steps ask for
// (platform/game_entry.h) where a blocking host runs them in GameMain:
// start-up's flush passes sleep, and its pause sleeps before it polls the
// clock to its reading. A host that drives AdvanceGame waits itself.
void Sleep(uint32_t milliseconds);
// Sleeps until shortly before timeGetTime reads `dueTime`, never past it, so
// the polling that follows still ends on that reading. Looks at no messages.
void SleepUntilClock(uint32_t dueTime);
// Calendar time in whole seconds; start-up seeds the random generator with it.
int64_t CalendarTimeSeconds();
