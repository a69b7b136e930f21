// Another program taking the screen, as the real-game tests under Wine need
// it: a window of its own comes to the front and takes the keyboard, so the
// game is put aside. Once the game's window is minimised it makes AWAY_FILE;
// when BACK_FILE appears, the game's window is restored and brought to the
// front, as its task-bar button would.
//   switch_away.exe AWAY_FILE BACK_FILE
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr DWORD kDeadlineMs = 60000;
constexpr DWORD kPollMs = 20;

LRESULT CALLBACK OtherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(kPollMs);
  } while (GetTickCount() - start < milliseconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND game = FindWindowA("zorpa 1.0", "zorpa 1.0");
  if (game == nullptr) return 3;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = OtherWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "other program";
  RegisterClassA(&windowClass);
  HWND other = CreateWindowExA(0, "other program", "other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                               nullptr, nullptr, windowClass.hInstance, nullptr);
  if (other == nullptr) return 4;
  SetForegroundWindow(other);
  SetFocus(other);
  DWORD waited = 0;
  for (; waited < kDeadlineMs && !IsIconic(game); waited += kPollMs) PumpFor(kPollMs);
  if (!IsIconic(game)) return 5;
  HANDLE away = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (away == INVALID_HANDLE_VALUE) return 6;
  CloseHandle(away);
  for (; waited < kDeadlineMs && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; waited += kPollMs)
    PumpFor(kPollMs);
  DestroyWindow(other);
  ShowWindow(game, SW_RESTORE);
  SetForegroundWindow(game);
  return 0;
}
