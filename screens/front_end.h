// The frame that the menu, help, high-score and game-over screens share.
#pragma once

#include "platform/platform.h"

// Steps 1 to 4: read the pointer, set the backdrop speed, tile, draw the backdrop.
void BeginFrontEndFrame(Point* pointer);
// Steps 5 to 7: clamp the pointer, draw it, present. The clamped point is left in pointer.
void EndFrontEndFrame(Point* pointer);
