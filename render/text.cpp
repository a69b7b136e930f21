// Placeholder until this subsystem lands.
#include "render/text.h"

void DrawString(const char*, int32_t, int32_t, int32_t, int32_t) {}
void DrawNumber(int32_t, int32_t, int32_t, int32_t, int32_t) {}
