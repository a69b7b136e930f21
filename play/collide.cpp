// Placeholder until this subsystem lands.
#include "play/collide.h"

void CollideBall(int32_t, int32_t, int32_t) {}
