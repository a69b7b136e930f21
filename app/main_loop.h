// The top of the game: start-up, the main loop with its frame pacing, and the
// window procedure with its global keys.
#pragma once
#include <cstdint>

#include "platform/game_entry.h"
#include "platform/platform.h"

constexpr const char* kWindowTitle = "zorpa 1.0";
constexpr const char* kIconName = "zo.ico";

// GameMain and AdvanceGame (platform/game_entry.h) run start-up, then the
// main loop until the quit message. The next AdvanceGame after this starts
// the game from the beginning (GameMain calls it first; so do tests that run
// the game again in one process).
void RestartAdvanceGame();

// Start-up steps, in order, up to (not including) the main loop, with their
// pauses slept through. Returns false when the window or the display cannot
// be had.
bool StartUp();
// Start-up as a driven host runs it: the steps up to the next pause, which it
// leaves to the caller (`*wait`). True while start-up goes on; false when it
// has ended, `*started` saying whether the window and display were had.
struct StartUpProgress {
  int stage = 0;
  uint32_t pauseStart = 0;
};
bool AdvanceStartUp(StartUpProgress* progress, GameWait* wait, bool* started);

// One pass of the main loop: a message, or an idle pass that may run a frame,
// then waits until the next pass has something to do. Returns false when the
// quit message ended the loop, with its exit value.
bool RunMainLoopPass(int* exitValue);
// The same pass without its wait: `*wait` says what the next pass waits for
// (nothing when the very next idle pass runs a frame).
bool RunMainLoopStep(int* exitValue, GameWait* wait);

int CreateMainWindow();
intptr_t MainWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
