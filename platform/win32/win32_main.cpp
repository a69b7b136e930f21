// The start of the process on Windows: the game, run as one blocking call.
#include "platform/game_entry.h"

int main() { return GameMain(); }
