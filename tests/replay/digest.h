// A digest of every rule-bearing field of the game record and of the random
// generator: two runs agree on it only if they behaved alike.
#pragma once
#include <cstdint>

uint64_t DigestGameState();
