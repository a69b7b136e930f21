/*
 * Runs GameMain and exits with its result, unless ReleaseDevices ends the process first.
 */
#include "core/main_loop.h"

int main() { return GameMain(); }
