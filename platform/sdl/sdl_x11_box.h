// The error box on X11, drawn by the game on a display connection of its own.
// SDL draws its box in a forked child, which can hang in the display library
// for good when another thread held one of its locks at the fork, and with no
// window manager nothing hands that box the keyboard. This box runs on the
// game thread, takes the keyboard the moment it is on screen, and hands it
// back to the game window when it goes.
#pragma once
#include <SDL.h>

// MessageBoxA on the x11 driver: shows the box over owner (null: centred on
// the screen) and returns once the player has dismissed it with Return,
// Escape, Space, its OK button or its close button; the game window has the
// keyboard again then. A box whose connection is closed under it (its client
// killed) counts as dismissed. False, with nothing shown, when the box cannot
// be made (no display connection, no font at all); the caller then says it
// another way.
bool ShowSdlX11Box(SDL_Window* owner, const char* caption, const char* text);
