// Opening the game's data files. NotAFileReadsAsMissing: a FIFO, a device or
// a folder put in place of one must neither hang the game (opening a FIFO
// waits for a writer) nor be read as data, so every reader opens through here.
#pragma once

// Opens path with flags (O_CLOEXEC is added) without waiting, and keeps the
// descriptor only when it names a regular file; the descriptor is blocking
// again on return. -1, with nothing left open, for anything else and for a
// file that cannot be opened, so callers treat both alike.
int OpenRegularFile(const char* path, int flags, int permissions = 0);
