// The top of the game: start-up, the main loop with its frame pacing, and the
// window procedure with its global keys.
#pragma once
#include <cstdint>

#include "platform/platform.h"

constexpr const char* kWindowTitle = "zorpa 1.0";
constexpr const char* kIconName = "zo.ico";

// The whole program: start-up, then the main loop until the quit message.
// Returns the process exit value (0 when start-up fails).
int GameMain();

// Start-up steps, in order, up to (not including) the main loop. Returns false
// when the window or the display cannot be had.
bool StartUp();
// One pass of the main loop: a message, or an idle pass that may run a frame
// and then waits until the next pass has something to do. Returns false when
// the quit message ended the loop, with its exit value.
bool RunMainLoopPass(int* exitValue);

int CreateMainWindow();
intptr_t MainWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
