// The window-surface present's own image on X11 (sdl_x11_present.cpp), for
// the display part (sdl_display.cpp); every call on the game thread.
#pragma once
#include <SDL.h>

#include <cstdint>

// False when the window is not on X11 or the server shares no memory with us.
bool OpenX11Present(SDL_Window* window);
// The image to draw a frame into, made anew when the size changes; null when
// none can be had (the caller then falls back to SDL's window surface).
uint8_t* X11PresentPixels(int width, int height, int* pitch);
// Puts the rectangle of the image on the window, at the same place.
void ShowX11Present(int x, int y, int width, int height);
void CloseX11Present();
