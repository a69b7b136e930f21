/*
 * Runs the whole game; GameMain's return value becomes the process exit status.
 */
#include "app/main_loop.h"

int main() { return GameMain(); }
