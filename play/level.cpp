// Placeholder until this subsystem lands.
#include "play/level.h"

void StartLevel() {}
void LoadLevelMap(int32_t) {}
int32_t IsLevelCleared() { return 0; } // {}
