// Placeholder until this subsystem lands.
#include "screens/menu.h"

void MenuTick() {}
