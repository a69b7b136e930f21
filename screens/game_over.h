// The game-over screen: the place search in the score table, name entry and
// the save.
#pragma once
#include <cstdint>

// One game-over frame: finds the place on the first frame, draws the result
// and the name typed so far, saves once the name is done, and then goes back
// to the menu on a click on the prompt.
void GameOverTick();
// A key-down message while a name is typed (the window procedure hands over
// every one, F1 and Escape included): a character, Backspace, Enter or Escape.
void TranslateKey(int32_t virtualKey);
