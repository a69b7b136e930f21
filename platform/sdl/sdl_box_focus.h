// Gives the error box with this caption the keyboard once it is on screen
// (X11 only; elsewhere it does nothing). Returns at once.
#pragma once

void FocusMessageBoxWhenShown(const char* caption);
