// Another program taking the screen, as the real-game tests under Wine need
// it: a window of its own comes to the front and takes the keyboard, so the
// game is put aside; when the file named by the argument appears, the game's
// window is restored and brought back, as a task bar button would. Prints
// "away" once the game's window is minimised, then "back".
//   switch_away.exe BACK_FILE
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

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
  if (argc != 2) return 2;
  HWND game = FindWindowA("zorpa 1.0", "zorpa 1.0");
  if (game == nullptr) return 3;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = OtherWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "other program";
  RegisterClassA(&windowClass);
  HWND other = CreateWindowExA(0, "other program", "other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                               200, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (other == nullptr) return 4;
  SetForegroundWindow(other);
  SetFocus(other);
  DWORD waited = 0;
  for (; waited < kDeadlineMs && !IsIconic(game); waited += kPollMs) PumpFor(kPollMs);
  if (!IsIconic(game)) return 5;
  std::printf("away\n");
  std::fflush(stdout);
  for (; waited < kDeadlineMs && GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES; waited += kPollMs)
    PumpFor(kPollMs);
  DestroyWindow(other);
  ShowWindow(game, SW_RESTORE);
  SetForegroundWindow(game);
  std::printf("back\n");
  std::fflush(stdout);
  return 0;
}
