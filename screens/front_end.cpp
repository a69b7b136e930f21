/*
 * Brackets a front-end frame: a screen calls BeginFrontEndFrame, draws its texts on the back
 * buffer, then calls EndFrontEndFrame, which adds the pointer and presents. One Point passes
 * through, raw while the highlights are tested and clamped by the time clicks are. The grid
 * helpers keep no state; callers own the line and column.
 */
#include "screens/front_end.h"

#include <cstring>

#include "core/game_state.h"
#include "core/input.h"
#include "platform/shared/surface.h"
#include "render/backdrop.h"
#include "render/display.h"
#include "render/text.h"

namespace {

constexpr int32_t kPointerWidth = 18;
constexpr int32_t kPointerHeight = 32;
constexpr Rect kPointerRect = {0, 0, kPointerWidth, kPointerHeight};
// The pointer picture always stays wholly on screen, or it would not be drawn.
constexpr int32_t kPointerMaxX = kScreenWidth - kPointerWidth;
constexpr int32_t kPointerMaxY = kScreenHeight - kPointerHeight;

constexpr double kFrontEndBackdropSpeed = 1.0;

// Wide enough for the longest grid row (a name) and its end mark.
constexpr int32_t kRowTextSize = kNameSize + 1;

}  // namespace

void BeginFrontEndFrame(Point* pointer) {
  GetCursorPos(pointer);
  game.backdropSpeed = kFrontEndBackdropSpeed;
  DrawBackgroundTiles();
  DrawBackdrop();
}

void EndFrontEndFrame(Point* pointer) {
  if (pointer->x > kPointerMaxX) pointer->x = kPointerMaxX;
  if (pointer->y > kPointerMaxY) pointer->y = kPointerMaxY;
  BltFast(game.backBuffer, pointer->x, pointer->y, game.cursorImage, &kPointerRect, DDBLTFAST_SRCCOLORKEY);
  PresentFrame();
}

bool IsInHotSpot(const HotSpot& spot, Point point) {
  return point.x >= spot.left && point.x <= spot.right && point.y >= spot.top && point.y <= spot.bottom;
}

void DrawGridRow(const char* row, int32_t columns, int32_t x, int32_t y, int32_t colourRow) {
  char text[kRowTextSize];
  // A full row has no NUL, so the copy is bounded here; text holds kNameSize characters plus the
  // end mark.
  if (columns > kNameSize) columns = kNameSize;
  size_t length = strnlen(row, static_cast<size_t>(columns));
  memcpy(text, row, length);
  text[length] = '\0';
  DrawString(text, x, y, colourRow, kFrontEndTextScale);
}

void DrawGrid(const char* grid, int32_t columns, int32_t lastRow, int32_t x, int32_t top, int32_t spacing) {
  for (int32_t row = 0; row <= lastRow; ++row) {
    DrawGridRow(grid + static_cast<size_t>(row) * static_cast<size_t>(columns), columns, x, top + spacing * row,
                kPlainRow);
  }
}

bool BreakGridLine(int32_t* line, int32_t* column, int32_t lines) {
  ++*line;
  *column = 0;
  // On false, *line equals lines, one past the grid: store nothing more, and clamp it before
  // drawing, as HelpTick does.
  return *line < lines;
}

bool AdvanceGridCursor(int32_t* line, int32_t* column, int32_t lines, int32_t columns) {
  ++*column;
  // With 40 columns, a byte stored in column 39 makes this 40, so the cursor wraps to column 0
  // below.
  if (*column < columns) return true;
  return BreakGridLine(line, column, lines);
}

// The overlay's six leading spaces have no glyph and leave PRESS plain; SPACE BAR lands at 212 + 6
// * 8 = 260, over the same words.
void DrawSpaceBarPrompt() {
  DrawString(kSpaceBarPrompt, kPromptX, kPromptY, kPlainRow, kFrontEndTextScale);
  DrawString(kSpaceBarOverlay, kPromptX, kPromptY, kHighlightRow, kFrontEndTextScale);
}

// Call after DrawSpaceBarPrompt, whose letters this one covers.
void DrawSpaceBarHighlight(Point pointer) {
  if (IsInHotSpot(kSpaceBarPromptSpot, pointer)) {
    DrawString(kSpaceBarPrompt, kPromptX, kPromptY, kHighlightRow, kFrontEndTextScale);
  }
}

bool IsSpaceBarPromptChosen(Point clampedPointer) {
  // Both tests run every frame; either one leaves.
  bool chosen = IsKeyDown(VK_SPACE);
  if (IsKeyDown(VK_LBUTTON) && IsInHotSpot(kSpaceBarPromptSpot, clampedPointer)) chosen = true;
  return chosen;
}
