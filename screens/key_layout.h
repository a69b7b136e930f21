// What each key types while a name is entered: the US keyboard layout, as
// virtual keys and Shift give it.
#pragma once
#include <cstdint>

// What a key does to the name. Characters are their own code (32 to 124).
constexpr int32_t kIgnoredKey = -1;
constexpr int32_t kEraseKey = -2;
constexpr int32_t kCommitKey = -3;
constexpr int32_t kAbandonKey = -4;

// The character a virtual key types, with Shift held or not, or what else it
// does to the name (the k*Key meanings above).
int32_t TranslateVirtualKey(int32_t virtualKey, bool shift);
