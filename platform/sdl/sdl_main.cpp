// The start of the process on SDL: the game, run as one blocking call.
#include "platform/game_entry.h"

int main() { return GameMain(); }
