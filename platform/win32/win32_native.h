// How the files of the Windows host that include <windows.h> meet: the
// window they all serve and the event queue the window procedure fills.
// Never included by a file that includes the game's platform headers.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The multimedia clock and the wave format record; it needs <windows.h> first.
#include <mmsystem.h>

#include "platform/win32/win32_system.h"

// The game's window; null before OpenWin32Window has made it.
HWND GameWin32Window();
// Queues an event for the host; dropped when the queue is full.
void QueueWin32Event(const Win32Event& event);
// The window's style and place for each display mode: a borderless top-most
// pop-up over the whole screen, or an ordinary window of the given client size.
void MakeWin32WindowCoverScreen();
void MakeWin32WindowOrdinary(int clientWidth, int clientHeight);
