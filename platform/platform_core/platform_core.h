// How the parts of the platform core meet: the window and its messages
// (window.cpp) and the keys and pointer (input.cpp). Private to the core; hosts
// see host.h, the game platform.h.
#pragma once
#include <cstdint>

// The bit of a key-down message's lParam that says Shift was down when the key
// went down (ShiftAsTyped), whatever Shift reads when the message is handled.
constexpr intptr_t kShiftDownWithKey = intptr_t{1} << 16;

// --- Window and messages (window.cpp) ---

// Queues a message for the game window as it stands; dropped when the queue is full.
void QueueMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Takes every queued message of this kind out of the queue; the others keep
// their order.
void DropQueuedMessages(uint32_t message);
// True once CreateWindowExA has made the window.
bool IsWindowOpen();

// --- Keys and pointer (input.cpp) ---

// Around the dispatch of a key-down message: Shift then reads as the message
// carries it (GetAsyncKeyState).
void BeginKeyDownDispatch(intptr_t lParam);
void EndKeyDownDispatch();
// Keys up, no presses pending, pointer at (0, 0), no warp awaited.
void ForgetInputState();
// A key held with no key-down message: it acts on the key state alone, with
// the keyboard's short-tap rule, and TakeKeyUp lets it go.
void HoldKey(int virtualKey);

// --- The pad (pad.cpp) ---

// The pad's buttons held now go silent until let go (DiscardKeyPresses).
void SilencePadButtons();
// No pad state kept: nothing held, nothing silent.
void ForgetPadState();
