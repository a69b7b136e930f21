// The window-surface present's own image on X11 (sdl_x11_present.cpp), for
// the display part (sdl_display.cpp); every call on the game thread.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/host.h"

// False when the window is not on X11 or its visual holds no true colour of
// 15 bits or more (an 8-bit screen); no image is made yet.
bool OpenX11Present(SDL_Window* window);
// True when the window is on X11 and its visual holds no true colour of 15
// bits or more (SDL itself knows no format for such a screen).
bool X11WindowHasTooFewColours(SDL_Window* window);
// Where to draw a frame: 32-bit 0xXXRRGGBB words, an image of the scaled
// frame's size (not the window's: the borders are the server's to paint), made
// anew when the size changes. On a screen of that very format it is the image
// the server reads; on any other (16-bit 565, 30-bit 10-10-10) it is memory of
// our own that ShowX11Present converts. Null when no image can be had.
uint8_t* X11PresentPixels(int width, int height, int* pitch);
// Puts the whole image on the window with its top left corner at (x, y).
void ShowX11Present(int x, int y);
// Has the server paint black the window (of the given size) around the frame.
void PaintX11BlackAround(int windowWidth, int windowHeight, const FrameViewport& frame);
void CloseX11Present();

// BlackBeforeTheFirstFrame: while `black`, the X server itself paints every
// part of the window that is exposed black; otherwise exposed parts keep what
// was there until the game draws them (SDL's own setting, no flicker).
void PaintX11WindowBlackWhenExposed(SDL_Window* window, bool black);
