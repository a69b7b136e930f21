// Sound effects.
#pragma once

#include "core/game_state.h"

// Call before LoadDirectSound, which makes buffers only when a device exists.
void InitDirectSound();
void LoadDirectSound(EffectSlot slot, const char* fileName);
void PlayEffect(EffectSlot slot);
