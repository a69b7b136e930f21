// The window-surface present's own image on X11 (sdl_x11_present.cpp), for
// the display part (sdl_display.cpp); every call on the game thread.
#pragma once
#include <SDL.h>

#include <cstdint>

// False when the window is not on X11 or its visual holds no true colour of
// 15 bits or more (an 8-bit screen); no image is made yet.
bool OpenX11Present(SDL_Window* window);
// True when the window is on X11 and its visual holds no true colour of 15
// bits or more (SDL itself knows no format for such a screen).
bool X11WindowHasTooFewColours(SDL_Window* window);
// Where to draw a frame: 32-bit 0xXXRRGGBB words, made anew when the size
// changes. On a screen of that very format it is the image the server reads;
// on any other (16-bit 565, 30-bit 10-10-10) it is memory of our own that
// ShowX11Present converts. Memory made anew is all black. Null when no image
// can be had.
uint8_t* X11PresentPixels(int width, int height, int* pitch);
// Puts the rectangle of the image on the window, at the same place.
void ShowX11Present(int x, int y, int width, int height);
void CloseX11Present();

// BlackBeforeTheFirstFrame: while `black`, the X server itself paints every
// part of the window that is exposed black; otherwise exposed parts keep what
// was there until the game draws them (SDL's own setting, no flicker).
void PaintX11WindowBlackWhenExposed(SDL_Window* window, bool black);
