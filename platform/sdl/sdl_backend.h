// How the parts of the SDL backend meet: the window and its messages
// (sdl_window.cpp) read SDL's events and hand each to the part it concerns,
// input (sdl_input.cpp) or display (sdl_display.cpp). Private to the backend;
// the game sees only platform.h, surface.h and audio.h.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

struct Window {
  SDL_Window* sdlWindow = nullptr;
  WindowProc windowProc = nullptr;
};

// --- Window and messages (sdl_window.cpp) ---

// The game window's SDL window; null before CreateWindowExA has made it.
SDL_Window* GameSdlWindow();
// Queues a message for the game window, as the window system would; dropped
// when the queue is full.
void PostGameMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Alt+Enter: from the frame covering the desktop to an ordinary window and back.
void SwitchWindowMode();
// Reads every event SDL holds now and hands each to its part.
void PumpSdlEvents();
// Takes every queued message of this kind out of the queue; the others keep
// their order.
void DropQueuedMessages(uint32_t message);

// --- Input (sdl_input.cpp) ---

// Fills the key table; the window calls it once, before any event is read.
void PrepareInput();
// Key, button and motion events; true when the event was one of them.
bool TakeInputEvent(const SDL_Event& event);
// Around the dispatch of a key-down message: Shift then reads as the message
// carries it (GetAsyncKeyState).
void BeginKeyDownDispatch(intptr_t lParam);
void EndKeyDownDispatch();

// --- Display (sdl_display.cpp) ---

// Where the 640 x 480 frame lies in the window, in window pixels: centred,
// black around, from twice the frame's size up by the largest whole factor
// that fits, below that as large as fits (EvenPixels, sdl_display.cpp). The one geometry that both the present and the
// pointer mapping use, so a point on the screen always maps to the frame pixel
// shown under it.
struct FrameViewport {
  int x = 0;
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
};
FrameViewport CurrentFrameViewport();

// Hands the surfaces this backend's display (surface.h); the window calls it
// when it is made.
void ConnectDisplay();
// The render device was reset: the frame's texture is made again.
void RemakeDisplayTexture();

// The display itself, as the surfaces call it (also driven directly by the
// present benchmark).
bool OpenSdlDisplay(Window* window, int width, int height);
void PresentSdlFrame(const uint16_t* pixels, int width, int height, int pitchPixels);
void CloseSdlDisplay();
