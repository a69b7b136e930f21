// The start of the process on Windows: the game's folder found, then the
// game, run as one blocking call.
#include "platform/game_entry.h"
#include "platform/win32/win32_system.h"

namespace {

// The files are nowhere to be found; the box has said so.
constexpr int kNoGameFolderStatus = 1;

}  // namespace

int main() { return FindWin32GameFolder() ? GameMain() : kNoGameFolderStatus; }
