// Files as the operating system keeps them: the only place the shared platform
// code reaches the system for a file. Each system has its own implementation
// beside this header (platform/posix, platform/win32); the picture, sound and
// text readers and the score table's rewrite see only these calls. All of them
// run on the game thread and none waits long: the table lock waits a few
// seconds at most, nothing else waits at all.
#pragma once
#include <cstddef>
#include <cstdint>

// An open file: a descriptor or a handle, whatever the system uses, held as a
// number so that readers keep files in fixed pools without allocating.
using OsFile = intptr_t;
constexpr OsFile kNoOsFile = -1;

// The longest path these calls take, with its closing zero. A longer one is
// refused as a file that cannot be opened.
constexpr size_t kOsPathBytes = 4096;

// NotAFileReadsAsMissing: every reader opens through here. Opens path for
// reading, in binary (no byte is translated: a CR LF or a byte 26 reaches the
// caller as it lies), never waiting (opening a FIFO must not wait for a
// writer), not inherited by programs the game starts. kNoOsFile, with nothing
// left open, for a missing or unreadable file and for anything that is not a
// regular file (a FIFO, a device, a folder), so callers treat them alike.
OsFile OpenFileForReading(const char* path);
// True when a regular file is at path, whether or not it can be opened
// (another program holds it, it is not ours to read). A reader that was given
// kNoOsFile tells a file it could not read from a missing one by it; anything
// that is not a regular file still counts as missing.
bool IsRegularFileAt(const char* path);
// The same rules for writing: a regular file created (0666 less the umask, or
// the system's default access) or emptied. Only tests write files this way;
// the game rewrites its one file through BeginReplacingFile.
OsFile CreateFileForWriting(const char* path);

// Reads up to bytes from the current position: the count read, 0 at the end of
// the file, -1 on an error. A read the system interrupted is retried.
long ReadOsFile(OsFile file, void* destination, size_t bytes);
// Writes every byte at the current position; false when any could not be
// written (a full disk).
bool WriteOsFile(OsFile file, const void* source, size_t bytes);
// Moves to offset bytes from the start; false on an error.
bool SeekOsFile(OsFile file, uint64_t offset);
// The file's size in bytes as it stands now.
bool GetOsFileSize(OsFile file, uint64_t* bytes);
// False when the close reported an error (a write the system held back
// failed). The file is closed either way.
bool CloseOsFile(OsFile file);

// TableSurvives: a file rewritten so that it is never lost. Begin finds where
// path's symbolic links lead (LinkedTableRewrittenWhereItLeads: renaming there
// keeps the links; a system without links takes path as it is) and makes a
// new file beside that target, named <target>.tmp.XXXXXX, with the old file's
// access or, for a new table, 0666 less the umask but always readable and
// writable by its owner. It first removes such
// files more than a minute old, left by a rewrite that was killed. It refuses
// (false, nothing made) a target that is there but not a regular file, a
// chain of links that loops or leads nowhere it can follow, and a folder it
// cannot write. The caller then writes the whole new content to file.
// Finish flushes the new file to the disk, closes it and renames it over the
// target, replacing the old file in one step even where the system's plain
// rename refuses an existing name, then flushes the folder so that the
// rename survives a power cut. On any failure before the rename the new file
// is removed and the old one stays as it was. Finish returns false also when
// only the folder flush failed: the new file is then already in place.
// Abandon closes and removes the new file and leaves the target alone.
// After Finish or Abandon the record may be begun again.
struct OsReplacement {
  OsFile file = kNoOsFile;
  char target[kOsPathBytes] = {};
  char temporary[kOsPathBytes] = {};
};
bool BeginReplacingFile(const char* path, OsReplacement* replacement);
bool FinishReplacingFile(OsReplacement* replacement);
void AbandonReplacingFile(OsReplacement* replacement);

// TwoGamesSavingBothKeepTheirEntries: a game that reads a file and writes it
// anew holds this lock from before the read until after Finish, so no other
// game's rewrite of it can come in between and be lost. The lock is advisory
// and exclusive, between processes, on the file where path's links lead (made
// empty when missing, which reads as the missing one would). Since a rewrite
// puts a new file in place, a lock won on the file it replaced is let go and
// taken again on the new one. Held by another game, it is waited for a few
// seconds at most: long enough for any live rewrite, short of freezing the
// game behind one that stopped dead.
//   Held        the lock is ours until UnlockRewrite.
//   Unsupported the file system has no locks (some network mounts): nothing is
//               held, and the caller may rewrite without one.
//   Failed      anything else: still held by another game after the wait, a
//               target that is not a regular file, a link that loops or leads
//               nowhere, a missing file that cannot be made. Nothing is held.
enum class RewriteLockAnswer { Held, Unsupported, Failed };
struct RewriteLock {
  OsFile file = kNoOsFile;
};
RewriteLockAnswer LockRewrite(const char* path, RewriteLock* lock);
// Lets the lock go; a lock not held is left alone.
void UnlockRewrite(RewriteLock* lock);
