// Placeholder until this subsystem lands.
#include "screens/help.h"

void HelpTick() {}
