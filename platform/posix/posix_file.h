// Test hook of the POSIX file calls; the game never calls it.
#pragma once

// From now on every lock attempt of LockRewrite fails with this errno value
// (ENOLCK, as on a network mount without locks); 0, the start, locks for real.
void InjectLockError(int error);
