// Sound effects: the sound device, each effect's buffer loaded from its WAVE
// file, and playing one.
#pragma once

#include "core/game_state.h"

// Opens the sound device; without one a box says so and the game goes on silent.
void InitDirectSound();
// Loads one effect file into the buffer of its slot (the rules' name, though it
// loads a WAVE file, not DirectSound); a file that cannot be read gets a box
// and leaves the slot silent.
void LoadDirectSound(EffectSlot slot, const char* fileName);
// Plays the slot's effect from its start; a silent or unplayable slot plays nothing.
void PlayEffect(EffectSlot slot);
