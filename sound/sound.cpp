// Placeholder until this subsystem lands.
#include "sound/sound.h"

void InitDirectSound() {}
void LoadDirectSound(EffectSlot, const char*) {}
void PlayEffect(EffectSlot) {}
