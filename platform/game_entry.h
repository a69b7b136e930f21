// The game as its host runs it: the entry points the game defines (app/) and
// each host's start of the process calls. A host that may block calls
// GameMain; a host that must hand control back to its system between steps
// (one thread in a browser page) calls AdvanceGame and does each wait itself.
#pragma once
#include <cstdint>

// What the game needs before it is advanced again.
enum class GameWaitKind {
  None,            // advance again at once
  Sleep,           // let `milliseconds` pass, looking at nothing (start-up's pauses)
  Clock,           // sleep until shortly before the clock reads `dueTime`, never past it (SleepUntilClock)
  MessageOrClock,  // until a message waits or the clock reads `dueTime` (WaitMessageOrClock)
  Stopped,         // the game has ended with `exitValue`; it is not advanced again
};

struct GameWait {
  GameWaitKind kind = GameWaitKind::None;
  uint32_t milliseconds = 0;
  uint32_t dueTime = 0;
  int exitValue = 0;
};

// Runs start-up, then the main loop, up to the next point where the game has
// to wait, and says for what. Never blocks. Once it has answered Stopped
// (start-up failed, the quit message, or ExitProcess on a host that returns
// from HostExit) it is not called again.
GameWait AdvanceGame();

// StartFailureIsAFailure: the exit value when start-up could not open the
// window or the display; the host has said why.
constexpr int kStartUpFailedExit = 1;

// The whole program as one blocking call: AdvanceGame with each wait done by
// the platform calls named above, until the game stops. Returns the exit
// value (kStartUpFailedExit when start-up fails).
int GameMain();
