// The X screen's own size, for the window covering the desktop
// (sdl_window.cpp): SDL keeps the size the screen had when it started, and a
// screen that grows or shrinks later (a resized nested server, a new mode set
// by another program) is only known to the X server. Every call on the game
// thread.
#pragma once
#include <SDL.h>

// Asks for the screen's changes of size to come among SDL's events; false
// when the window is not on X11. Called once, when the window is made.
bool WatchX11ScreenSize(SDL_Window* window);
// True when the event says the X screen has changed size; the new size is
// then in *width and *height.
bool IsX11ScreenResize(const SDL_Event& event, int* width, int* height);
// The X screen's size as the server has it now; false off X11.
bool ReadX11ScreenSize(SDL_Window* window, int* width, int* height);
