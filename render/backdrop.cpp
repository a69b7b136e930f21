// Placeholder until this subsystem lands.
#include "render/backdrop.h"

void DrawBackdrop() {}
