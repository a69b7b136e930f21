// The game's own random generator: a 15-bit linear congruential generator.
// Every rule that draws a number calls Rand at a fixed point, so the sequence
// of draws is part of the game's behaviour and replays depend on it.
#pragma once
#include <cstdint>

void SeedRandom(uint32_t seed);
// state = state * 214013 + 2531011 (mod 2^32); yields (state >> 16) & 32767.
int32_t Rand();
uint32_t RandomState();
