// Placeholder until this subsystem lands.
#include "screens/front_end.h"

void BeginFrontEndFrame(Point*) {}
void EndFrontEndFrame(Point*) {}
