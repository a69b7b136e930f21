// Text files as the game reads and writes them: a CR LF pair reads as one line
// break, a byte 26 ends a file being read, and every line break is written as
// CR LF. The level maps, the help text and the score table all go through here.
#pragma once
#include <cstddef>
#include <cstdint>

struct TextStream;

constexpr int kEndOfText = -1;

// "r" opens for reading, "w" creates or empties for writing. Null on failure,
// also when four streams are already open (streams come from a fixed pool).
TextStream* OpenTextStream(const char* path, const char* mode);
// The next byte (0 to 255) after line-break translation, or kEndOfText at the
// end of the file, at a byte 26, or on an error (also for a null stream).
int ReadTextChar(TextStream* stream);
// One integer the way "%d" reads it: white space skipped, an optional sign,
// digits. On failure returns false and leaves value unchanged. A number beyond
// 32 bits saturates at INT32_MIN or INT32_MAX. The first byte that is not part
// of the number stays unread for the next read, so after a bad token every
// further integer read fails at the same byte; a sign without digits after it
// is consumed, as the C library's formatted input does.
bool ReadTextInt(TextStream* stream, int32_t* value);
// From here on, at most this many more bytes are taken from the file; after
// them the stream reads as if the file ended there, until a new limit is set.
// Bounds the work a reader does on a file of any length.
void LimitTextReading(TextStream* stream, size_t bytes);
// Writes the bytes, each LF as CR LF. False when the write failed.
bool WriteText(TextStream* stream, const char* text, size_t length);
// Closes; false when any earlier write or the final flush failed.
bool CloseTextStream(TextStream* stream);

// TableSurvives: rewriting a file without ever losing it. The writes go to a
// temporary file in the same folder; CommitTextStream flushes it to disk,
// renames it over path and flushes the folder. On any failure the temporary
// file is removed, the old file stays as it was, and Commit returns false.
// The one exception: when the folder cannot be flushed after the rename, the
// new file is already in place and Commit still returns false. Closing such a
// stream with CloseTextStream abandons the rewrite (false); committing a
// stream not opened here just closes it (false).
// LinkedTableRewrittenWhereItLeads: a path that is a symbolic link is
// rewritten where its links lead, so the links stay; anything there that is
// not a regular file is left alone and Open returns null.
// The temporary file takes the old file's permissions, or 0666 less the umask.
// It is named <target>.tmp.XXXXXX; one left there by a rewrite that was killed
// (over a minute old) is removed by the next rewrite.
TextStream* OpenTextStreamForReplace(const char* path);
bool CommitTextStream(TextStream* stream);

// TwoGamesSavingBothKeepTheirEntries: several games may rewrite one file at
// the same moment. One that reads the file and writes it anew holds this lock
// from before the read until after the commit, so no other rewrite of it can
// come in between and be lost. The
// lock is on the file where path's links lead (made empty when missing). The
// rename of a rewrite puts a new file in place, so a lock won on the file it
// replaced is let go and taken again on the new one. Waits a few seconds at
// most for another process's rewrite to end; false when the lock cannot be had.
struct RewriteLock {
  int fd = -1;
};
bool LockRewrite(const char* path, RewriteLock* lock);
void UnlockRewrite(RewriteLock* lock);

// Test hook: after this many more bytes have been written (by any stream),
// every write fails, as on a full disk. Negative: writes never fail (the start).
void InjectTextWriteFailure(long bytesBeforeFailure);
