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
// True once a read since the last limit was set stopped at that limit rather
// than at the end of the file, so whatever was being read may go on past it.
bool TextReadingLimitMet(const TextStream* stream);
// True once a read from the file failed, rather than reaching its end.
bool TextReadFailed(const TextStream* stream);
// Writes the bytes, each LF as CR LF. False when the write failed.
bool WriteText(TextStream* stream, const char* text, size_t length);
// Closes; false when any earlier write or the final flush failed.
bool CloseTextStream(TextStream* stream);

// TableSurvives: rewriting a file without ever losing it, through
// BeginReplacingFile (platform/os_file.h, which says where the new file goes
// and what happens on each failure). The writes go to the new file;
// CommitTextStream flushes and puts it in place of the old one. On any failure
// the old file stays as it was and Commit returns false (also when only the
// folder flush failed, the new file then in place). Closing such a stream with
// CloseTextStream abandons the rewrite (false); committing a stream not opened
// here just closes it (false). Open returns null where the rewrite cannot
// begin (a target that is not a regular file, a link that loops, a folder
// that cannot be written).
TextStream* OpenTextStreamForReplace(const char* path);
bool CommitTextStream(TextStream* stream);

// A host whose files do not outlive the process on
// their own (the browser keeps them in memory) is told after every commit that
// put a new file in place, with the path of the file now there. The host sets
// it at start-up; null, the start, tells nobody.
using PersistHook = void (*)(const char* path);
void UsePersistHook(PersistHook hook);

// Test hook: after this many more bytes have been written (by any stream),
// every write fails, as on a full disk. Negative: writes never fail (the start).
void InjectTextWriteFailure(long bytesBeforeFailure);
