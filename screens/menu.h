// The title menu: new game, high scores, help and quit, by key or by click.
#pragma once

// One menu frame: draws the title and the items, then acts on the keys held
// (N, S, H, Q, tested in that order) and on a click on an item.
void MenuTick();
