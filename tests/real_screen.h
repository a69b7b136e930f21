// Reading the real game's screen: its own pictures and texts as they look on
// the 16-bit frame, and the way into name entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/real_game.h"

// One of the game's pictures as it looks on the game's 16-bit screen.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> screen;
  Picture(const std::string& path, int w, int h);
  uint32_t At(int x, int y) const { return screen[static_cast<size_t>(y) * width + x]; }
};

// The picture stands at (left, top) on screen; with keyed, only its non-black
// pixels need to show.
bool Shows(const Screenshot& shot, const Picture& picture, int left, int top, bool keyed, int fromY = 0, int toY = -1);
// The help page's seven plain balls (two for BALLS+2, five for BALLS+5)
// where the shipped page's lines put them.
bool ShowsHelpBalls(const Screenshot& shot, const Picture& ball);
// A text as DrawString puts it on screen in colour row 1: the glyphs' ink.
bool ShowsText(const Screenshot& shot, const Picture& letters, const std::string& text, int left, int top);
// Starts a game from the menu and lets every ball fall; true once the game
// asks for a name (the table in play must be one any game beats).
bool LoseAGameToNameEntry(RealGame& real, const Picture& letters);
