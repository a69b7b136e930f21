// Posts the quit message to the running game's window with the status given
// (tests/wine): what a program ending another's message loop sends.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HWND game = FindWindowA("zorpa 1.0", nullptr);
  if (game == nullptr) return 1;
  return PostMessageA(game, WM_QUIT, static_cast<WPARAM>(std::atoi(argv[1])), 0) ? 0 : 1;
}
