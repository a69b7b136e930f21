/*
 * Defines the shared game state, starting from the header's member initialisers.
 */
#include "core/game_state.h"

GameState game;

const Rect BlankTileRect = {0, 0, kTileWidth, kTileHeight};
