// How the parts of the SDL host meet: the window and its events
// (sdl_window.cpp) read SDL's events and hand each to the platform core, key
// and pointer events through sdl_input.cpp, the pads' state once a poll
// (sdl_pad.cpp); the display (sdl_display.cpp) shows the frames. The clock,
// the sound output, the X11 box, present and GL probe and the silenced
// libraries sit in files of their own. Private to the
// host: the game sees only the platform headers, the core only host.h.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

// --- Window and events (sdl_window.cpp) ---

// The game window's SDL window; null before HostOpenWindow has made it.
SDL_Window* GameSdlWindow();

// Stops the libraries under SDL printing to standard error (sdl_quiet.cpp);
// called before each part of SDL starts.
void QuietSdlLibraries();

// --- The clock (sdl_clock.cpp) ---

// Asks the system for short turns on a processor for the calling thread (the
// game's), so that on a busy machine its wake at a frame's moment takes a
// processor sooner. Unprivileged; a system that cannot do it leaves the
// thread as it was.
void AskForShortTurns();

// --- Input (sdl_input.cpp) ---

// Key, button and motion events, handed to the core; true when the event was one of them.
bool TakeSdlInputEvent(const SDL_Event& event);

// --- Pads (sdl_pad.cpp) ---

// Starts SDL's game controllers; the window calls it once it has SDL. A
// system without them has no pad.
void OpenSdlPads();
// A pad plugged in or pulled out; true when the event was one of those.
bool TakeSdlPadEvent(const SDL_Event& event);
// Hands the core what every open pad holds now; once a poll, after its events.
void ReadSdlPads();

// --- Display (sdl_display.cpp) ---

// The render device was reset: the frame's texture is made again.
void RemakeSdlDisplayTexture();
// The window was exposed: the next frame redraws it whole, borders and all.
void RedrawSdlDisplayWhole();

// The display itself, as the surfaces call it (also driven directly by the
// present benchmark).
bool OpenSdlDisplay(Window* window, int width, int height);
void PresentSdlFrame(const uint16_t* pixels, int width, int height, int pitchPixels);
void CloseSdlDisplay();
