// The frame that the menu, help, high-score and game-over screens share, and
// the small pieces of layout and input they have in common.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// Hot spots are tested with every bound included, unlike Rect.
struct HotSpot {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};

// Every front-end text is drawn at this scale: 8 x 8 pixel cells.
constexpr int32_t kFrontEndTextScale = 4;
constexpr int32_t kFrontEndCharWidth = 8;
constexpr int32_t kPlainRow = 1;
constexpr int32_t kHighlightRow = 2;

// The prompt of the help and high-score screens, 27 characters at (212, 400).
constexpr const char* kSpaceBarPrompt = "PRESS SPACE BAR TO CONTINUE";
constexpr const char* kSpaceBarOverlay = "      SPACE BAR";
constexpr int32_t kPromptX = 212;
constexpr int32_t kPromptY = 400;
constexpr HotSpot kSpaceBarPromptSpot = {212, 428, 395, 415};

// Opens a frame: reads the pointer, sets the backdrop to the front-end speed,
// covers the frame with blank tiles and draws the backdrop over them.
void BeginFrontEndFrame(Point* pointer);
// Closes the frame the screen drew on: keeps the pointer off the right and
// bottom edges, draws it on top, and presents. The clamped point is left in
// pointer.
void EndFrontEndFrame(Point* pointer);

bool IsInHotSpot(const HotSpot& spot, Point point);

// Draws one row of a character grid: up to its first NUL, at most columns
// characters, even when the row holds no NUL at all.
void DrawGridRow(const char* row, int32_t columns, int32_t x, int32_t y, int32_t colourRow);
// Draws rows 0 to lastRow of a grid whose rows are columns characters apart,
// one under the other from top, in the plain row.
void DrawGrid(const char* grid, int32_t columns, int32_t lastRow, int32_t x, int32_t top, int32_t spacing);

// The help and high-score screens fill their grids a byte at a time, each
// with its own line and column. A line break moves to the start of the next
// line; a byte stored in the last column moves to the next line's start too.
// Both answer false once the cursor has left the grid's last line.
bool BreakGridLine(int32_t* line, int32_t* column, int32_t lines);
bool AdvanceGridCursor(int32_t* line, int32_t* column, int32_t lines, int32_t columns);

// The help and high-score prompt with its SPACE BAR overlay.
void DrawSpaceBarPrompt();
// The whole prompt again in the highlight row while the pointer is on it.
void DrawSpaceBarHighlight(Point pointer);
// Space, or a click on the prompt, ends the help and high-score screens.
bool IsSpaceBarPromptChosen(Point clampedPointer);
