// The window, its messages and the clock on user32 and winmm. The window
// procedure turns the system's messages into the host's events; the game's
// own messages and key rules are made from those by the shared platform core.
#include <ctime>

#include "platform/win32/win32_native.h"

namespace {

constexpr size_t kQueueSize = 256;
// The resource number of the executable's icon (zorpa.rc).
constexpr int kIconResource = 101;
// lParam of a key message: bit 29, Alt was down; bit 30, the key was already down.
constexpr LPARAM kAltDownBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;

struct WindowState {
  HWND window = nullptr;
  Win32Event queue[kQueueSize];
  size_t head = 0;
  size_t count = 0;
};

WindowState state;

// Waits and sleeps end within a millisecond of the time asked, as the frame
// schedule needs; the default period is 10 to 16 ms. Set before any clock
// reading, since start-up sleeps before the window exists.
const MMRESULT clockPeriod = timeBeginPeriod(1);

// The nap of the last millisecond before a frame: half of one, in the 100 ns
// units of ntdll's NtDelayExecution (every Windows has it; Sleep counts whole
// milliseconds). Windows ends it at the next tick of the 1 ms period, the tick
// on which the clock's reading turns; Wine ends it on time, so the turn is
// seen within half a millisecond, where a whole one would miss the reading.
constexpr LONGLONG kNapHundredNs = 5000;
using DelayExecution = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);
// Through the type of no arguments that any function pointer is cast by.
const DelayExecution delayExecution = reinterpret_cast<DelayExecution>(
    reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDelayExecution")));

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void QueueKind(Win32EventKind kind) {
  Win32Event event;
  event.kind = kind;
  QueueWin32Event(event);
}

void QueuePointer(LPARAM lParam) {
  Win32Event event;
  event.kind = Win32EventKind::PointerMoved;
  event.x = static_cast<short>(LOWORD(lParam));
  event.y = static_cast<short>(HIWORD(lParam));
  QueueWin32Event(event);
}

void QueueKey(Win32EventKind kind, WPARAM key, LPARAM lParam) {
  Win32Event event;
  event.kind = kind;
  event.key = static_cast<int32_t>(key);
  event.repeat = kind == Win32EventKind::KeyDown && (lParam & kWasDownBit) != 0;
  event.shift = IsShiftDown();
  event.alt = (lParam & kAltDownBit) != 0;
  QueueWin32Event(event);
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: QueueKey(Win32EventKind::KeyDown, wParam, lParam); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: QueueKey(Win32EventKind::KeyUp, wParam, lParam); return 0;
    case WM_SYSKEYDOWN:
      // Keys with Alt (and F10) are keys like any other (the core takes
      // Alt+Enter for the window); Alt+F4 still closes the window, and no
      // other goes on to the system, which would only beep.
      QueueKey(Win32EventKind::KeyDown, wParam, lParam);
      if (wParam == VK_F4) break;
      return 0;
    case WM_MOUSEMOVE: QueuePointer(lParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      QueuePointer(lParam);
      QueueKind(Win32EventKind::ButtonDown);
      return 0;
    case WM_LBUTTONUP:
      QueuePointer(lParam);
      QueueKind(Win32EventKind::ButtonUp);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      QueueKind(Win32EventKind::Painted);
      return 0;
    }
    // The next frame paints the whole window.
    case WM_ERASEBKGND: return 1;
    // KeyboardLostReleasesKeys: the key-ups go to the window that has it now.
    case WM_KILLFOCUS: QueueKind(Win32EventKind::KeyboardLost); break;
    case WM_ACTIVATEAPP:
      if (wParam == FALSE) {
        QueueKind(Win32EventKind::FocusLost);
        // AwayGivesWay: an exclusive display cannot stay in front of another
        // program; the window steps aside to the task bar until the player
        // comes back.
        if (!IsDirectDrawWindowed() && !IsIconic(window)) ShowWindow(window, SW_MINIMIZE);
      } else {
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        QueueKind(Win32EventKind::FocusGained);
      }
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) QueueKind(Win32EventKind::Minimised);
      else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) QueueKind(Win32EventKind::Restored);
      return 0;
    case WM_SYSCOMMAND:
      // Alt alone would open the (absent) window menu and hold the game in
      // its modal loop; the screen saver would take an exclusive display.
      if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case WM_CLOSE: QueueKind(Win32EventKind::CloseAsked); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND GameWin32Window() { return state.window; }

void QueueWin32Event(const Win32Event& event) {
  if (state.count == kQueueSize) return;
  state.queue[(state.head + state.count) % kQueueSize] = event;
  ++state.count;
}

bool OpenWin32Window(const char* className, const char* title) {
  if (state.window != nullptr) return true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = GameWindowProc;
  windowClass.hInstance = instance;
  // GameIconOnTheWindow: the executable's own icon, whatever name the game's
  // class asks for.
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  state.window = CreateWindowExA(WS_EX_TOPMOST, className, title, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, instance, nullptr);
  return state.window != nullptr;
}

void ShowWin32Window() {
  ShowWindow(state.window, SW_SHOWNORMAL);
  UpdateWindow(state.window);
}

void FocusWin32Window() {
  SetForegroundWindow(state.window);
  SetFocus(state.window);
}

void MakeWin32WindowCoverScreen() {
  SetWindowLongA(state.window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(state.window, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void MakeWin32WindowOrdinary(int clientWidth, int clientHeight) {
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  SetWindowLongA(state.window, GWL_STYLE, style);
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + ((work.right - work.left) - width) / 2;
  const int y = work.top + ((work.bottom - work.top) - height) / 2;
  SetWindowPos(state.window, HWND_NOTOPMOST, x > work.left ? x : work.left, y > work.top ? y : work.top, width, height,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

bool TakeWin32Event(Win32Event* event) {
  if (state.count == 0) {
    MSG message;
    while (state.count == 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        Win32Event quit;
        quit.kind = Win32EventKind::QuitPosted;
        quit.exitCode = static_cast<uint32_t>(message.wParam);
        QueueWin32Event(quit);
        break;
      }
      DispatchMessageA(&message);
    }
  }
  if (state.count == 0) return false;
  *event = state.queue[state.head];
  state.head = (state.head + 1) % kQueueSize;
  --state.count;
  return true;
}

bool WaitForWin32Message(uint32_t milliseconds) {
  if (state.count > 0) return true;
  return MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT) != WAIT_TIMEOUT;
}

bool IsWin32WindowMinimised() { return state.window != nullptr && IsIconic(state.window); }

void GetWin32ClientSize(int32_t* width, int32_t* height) {
  RECT client = {0, 0, 640, 480};
  if (state.window != nullptr) GetClientRect(state.window, &client);
  *width = client.right > 0 ? client.right : 1;
  *height = client.bottom > 0 ? client.bottom : 1;
}

void GetWin32OrdinaryRoom(int32_t* width, int32_t* height) {
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  *width = (work.right - work.left) - (frame.right - frame.left);
  *height = (work.bottom - work.top) - (frame.bottom - frame.top);
}

void GetWin32ClientOrigin(int32_t* x, int32_t* y) {
  POINT origin = {0, 0};
  if (state.window != nullptr) ClientToScreen(state.window, &origin);
  *x = origin.x;
  *y = origin.y;
}

void QueueWin32PointerWhereItIs() {
  POINT point;
  if (state.window == nullptr || !GetCursorPos(&point) || !ScreenToClient(state.window, &point)) return;
  Win32Event event;
  event.kind = Win32EventKind::PointerMoved;
  event.x = point.x;
  event.y = point.y;
  QueueWin32Event(event);
}

int ShowWin32Pointer(bool show) { return ShowCursor(show ? TRUE : FALSE); }

bool PlaceWin32Pointer(int32_t clientX, int32_t clientY) {
  if (state.window == nullptr) return false;
  POINT point = {clientX, clientY};
  ClientToScreen(state.window, &point);
  POINT now;
  // A pointer already there makes no motion to report.
  if (GetCursorPos(&now) && now.x == point.x && now.y == point.y) return false;
  return SetCursorPos(point.x, point.y) != 0;
}

bool ShowWin32Box(const char* caption, const char* text, bool owned) {
  // The game hides the pointer; the box needs one to be dismissed by click.
  ShowCursor(TRUE);
  const int answer = MessageBoxA(owned ? state.window : nullptr, text, caption, MB_OK);
  ShowCursor(FALSE);
  return answer != 0;
}

void EndWin32Process(unsigned exitCode) {
  if (clockPeriod == TIMERR_NOERROR) timeEndPeriod(1);
  ExitProcess(exitCode);
}

uint32_t ReadWin32Clock() { return timeGetTime(); }

void SleepWin32(uint32_t milliseconds) { Sleep(milliseconds); }

void NapWin32() {
  if (delayExecution == nullptr) {
    Sleep(1);
    return;
  }
  LARGE_INTEGER interval;
  interval.QuadPart = -kNapHundredNs;  // negative: relative to now
  delayExecution(FALSE, &interval);
}

int64_t ReadWin32CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
