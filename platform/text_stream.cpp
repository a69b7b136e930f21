#include "platform/text_stream.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace {

constexpr int kEndOfFileByte = 26;  // Ctrl-Z: text mode stops reading here
constexpr int kNoByte = -1;
constexpr int kRawEnd = -2;
constexpr int kRawLimit = -3;  // the reading limit is spent; the file itself goes on
constexpr size_t kNoReadLimit = SIZE_MAX;
constexpr size_t kStreamBufferSize = 4096;

enum class StreamMode { Closed, Read, Write, Replace };

struct PathBuffer {
  char text[PATH_MAX];
};

}  // namespace

struct TextStream {
  StreamMode mode = StreamMode::Closed;
  // Plain descriptors and a buffer of the stream's own: the C library's FILE
  // is allocated on open, and a level start must not allocate.
  int fd = -1;
  unsigned char buffer[kStreamBufferSize];
  size_t bufferStart = 0;    // reading: next byte to hand out
  size_t bufferLength = 0;   // bytes in buffer
  int unreadChar = kNoByte;  // a translated character handed back by ReadTextInt
  int pendingRaw = kNoByte;  // the byte read after a CR that was not an LF
  bool rawEnded = false;     // the file gave its last byte, or an error
  bool ended = false;        // reading reached the end, a Ctrl-Z or an error
  bool writeFailed = false;
  size_t readBudget = kNoReadLimit;  // raw bytes that may still be taken from the file
  PathBuffer target;                 // replace mode: the file being rewritten
  PathBuffer temporary;              // replace mode: where the new content goes first
};

namespace {

// The game keeps at most one file open at a time; a few spare streams let
// tests hold several. A fixed pool keeps opening free of allocation.
constexpr int kMaxOpenStreams = 4;
TextStream streamPool[kMaxOpenStreams];

long writeBudget = -1;  // bytes until injected write failures begin; negative: none

TextStream* TakeStream(StreamMode mode, int fd) {
  for (TextStream& stream : streamPool) {
    if (stream.mode != StreamMode::Closed) continue;
    stream.mode = mode;
    stream.fd = fd;
    stream.bufferStart = 0;
    stream.bufferLength = 0;
    stream.unreadChar = kNoByte;
    stream.pendingRaw = kNoByte;
    stream.rawEnded = false;
    stream.ended = false;
    stream.writeFailed = false;
    stream.readBudget = kNoReadLimit;
    stream.target.text[0] = '\0';
    stream.temporary.text[0] = '\0';
    return &stream;
  }
  return nullptr;
}

void GiveBackStream(TextStream* stream) {
  stream->mode = StreamMode::Closed;
  stream->fd = -1;
}

bool IsWriting(const TextStream* stream) {
  return stream != nullptr && (stream->mode == StreamMode::Write || stream->mode == StreamMode::Replace);
}

// The "C" locale's white space, whatever locale the process runs in.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int ReadRawByte(TextStream* stream) {
  if (stream->pendingRaw != kNoByte) {
    int c = stream->pendingRaw;
    stream->pendingRaw = kNoByte;
    return c;
  }
  if (stream->rawEnded) return kRawEnd;
  if (stream->readBudget == 0) return kRawLimit;
  if (stream->bufferStart == stream->bufferLength) {
    ssize_t n;
    do n = read(stream->fd, stream->buffer, sizeof stream->buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      stream->rawEnded = true;
      return kRawEnd;
    }
    stream->bufferStart = 0;
    stream->bufferLength = static_cast<size_t>(n);
  }
  if (stream->readBudget != kNoReadLimit) --stream->readBudget;
  return stream->buffer[stream->bufferStart++];
}

// Writes out what the buffer holds; false (and the stream failed) on any error.
bool FlushBuffer(TextStream* stream) {
  size_t done = 0;
  while (!stream->writeFailed && done < stream->bufferLength) {
    ssize_t n = write(stream->fd, stream->buffer + done, stream->bufferLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) stream->writeFailed = true;
    else done += static_cast<size_t>(n);
  }
  stream->bufferLength = 0;
  return !stream->writeFailed;
}

bool PutByte(TextStream* stream, int c) {
  if (stream->writeFailed) return false;
  if (writeBudget == 0) {
    stream->writeFailed = true;
    return false;
  }
  if (stream->bufferLength == sizeof stream->buffer && !FlushBuffer(stream)) return false;
  stream->buffer[stream->bufferLength++] = static_cast<unsigned char>(c);
  if (writeBudget > 0) --writeBudget;
  return true;
}

// The folder part of path, for flushing the folder after a rename.
void FindFolder(const char* path, PathBuffer* folder) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    strcpy(folder->text, ".");
  } else if (slash == path) {
    strcpy(folder->text, "/");
  } else {
    size_t length = static_cast<size_t>(slash - path);
    memcpy(folder->text, path, length);
    folder->text[length] = '\0';
  }
}

// The temporary file of a rewrite is named after its target, so that one left
// by a rewrite that was killed can be told apart and cleared by the next one.
constexpr const char* kTemporaryInfix = ".tmp.";
constexpr size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX
// Old enough that no rewrite can still be writing it: a live one takes milliseconds.
constexpr time_t kLeftoverAgeSeconds = 60;

void RemoveLeftoverTemporaries(const char* path) {
  PathBuffer folder;
  FindFolder(path, &folder);
  const char* slash = strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  PathBuffer prefix;
  int written = snprintf(prefix.text, sizeof prefix.text, "%s%s", base, kTemporaryInfix);
  if (written < 0 || static_cast<size_t>(written) >= sizeof prefix.text) return;
  size_t prefixLength = static_cast<size_t>(written);
  DIR* dir = opendir(folder.text);
  if (dir == nullptr) return;
  time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, prefix.text, prefixLength) != 0) continue;
    if (strlen(entry->d_name) != prefixLength + kTemporarySuffixLength) continue;
    struct stat leftover;
    if (fstatat(dirfd(dir), entry->d_name, &leftover, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(leftover.st_mode)) continue;
    if (now - leftover.st_mtime >= kLeftoverAgeSeconds) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// As many hops as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// Where a rewrite of path must land: the file at the end of its chain of
// symbolic links, so that renaming over it keeps the links. A name with no
// link (there or not) is its own answer. False for a chain too long, a loop,
// or a name that does not fit.
bool FollowLinks(const char* path, PathBuffer* resolved) {
  if (strlen(path) >= sizeof resolved->text) return false;
  strcpy(resolved->text, path);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    PathBuffer link;
    ssize_t length = readlink(resolved->text, link.text, sizeof link.text - 1);
    if (length < 0) return errno == EINVAL || errno == ENOENT;  // not a link, or nothing there yet
    link.text[length] = '\0';
    if (link.text[0] == '/') {
      strcpy(resolved->text, link.text);
      continue;
    }
    // A relative link counts from the folder that holds it.
    const char* slash = strrchr(resolved->text, '/');
    size_t folderLength = slash != nullptr ? static_cast<size_t>(slash - resolved->text) + 1 : 0;
    if (folderLength + static_cast<size_t>(length) >= sizeof resolved->text) return false;
    memmove(resolved->text + folderLength, link.text, static_cast<size_t>(length) + 1);
  }
  return false;
}

void AbandonReplace(TextStream* stream) {
  unlink(stream->temporary.text);
  GiveBackStream(stream);
}

}  // namespace

TextStream* OpenTextStream(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  StreamMode streamMode;
  int flags;
  if (strcmp(mode, "r") == 0) {
    streamMode = StreamMode::Read;
    flags = O_RDONLY;
  } else if (strcmp(mode, "w") == 0) {
    streamMode = StreamMode::Write;
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  } else {
    return nullptr;
  }
  int fd = OpenRegularFile(path, flags, 0666);
  if (fd < 0) return nullptr;
  TextStream* stream = TakeStream(streamMode, fd);
  if (stream == nullptr) close(fd);
  return stream;
}

int ReadTextChar(TextStream* stream) {
  if (stream == nullptr || stream->mode != StreamMode::Read) return kEndOfText;
  if (stream->unreadChar != kNoByte) {
    int c = stream->unreadChar;
    stream->unreadChar = kNoByte;
    return c;
  }
  if (stream->ended) return kEndOfText;
  int c = ReadRawByte(stream);
  if (c == kRawLimit) return kEndOfText;
  if (c == kRawEnd || c == kEndOfFileByte) {
    stream->ended = true;
    return kEndOfText;
  }
  if (c == '\r') {
    int next = ReadRawByte(stream);
    if (next == '\n') return '\n';
    // A lone CR is kept; the byte after it is read in its own turn.
    if (next >= 0) stream->pendingRaw = next;
  }
  return c;
}

bool ReadTextInt(TextStream* stream, int32_t* value) {
  if (stream == nullptr || value == nullptr || stream->mode != StreamMode::Read) return false;
  int c = ReadTextChar(stream);
  while (IsSpace(c)) c = ReadTextChar(stream);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = ReadTextChar(stream);
  }
  if (!IsDigit(c)) {
    if (c != kEndOfText) stream->unreadChar = c;
    return false;
  }
  // MapNumbersSaturate: digits past the 32-bit range are still consumed; the
  // value saturates.
  constexpr int64_t kSaturated = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  while (IsDigit(c)) {
    if (magnitude < kSaturated) magnitude = magnitude * 10 + (c - '0');
    c = ReadTextChar(stream);
  }
  if (c != kEndOfText) stream->unreadChar = c;
  if (magnitude > kSaturated) magnitude = kSaturated;
  if (negative) {
    *value = magnitude == kSaturated ? INT32_MIN : static_cast<int32_t>(-magnitude);
  } else {
    *value = magnitude >= kSaturated ? INT32_MAX : static_cast<int32_t>(magnitude);
  }
  return true;
}

bool WriteText(TextStream* stream, const char* text, size_t length) {
  if (!IsWriting(stream)) return false;
  if (text == nullptr && length > 0) {
    stream->writeFailed = true;
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && !PutByte(stream, '\r')) return false;
    if (!PutByte(stream, static_cast<unsigned char>(text[i]))) return false;
  }
  return !stream->writeFailed;
}

bool CloseTextStream(TextStream* stream) {
  if (stream == nullptr || stream->mode == StreamMode::Closed) return false;
  bool ok = true;
  if (stream->mode == StreamMode::Write) ok = FlushBuffer(stream);
  if (close(stream->fd) != 0) ok = false;
  if (stream->mode == StreamMode::Replace) {
    AbandonReplace(stream);
    return false;
  }
  ok = ok && !stream->writeFailed;
  GiveBackStream(stream);
  return ok;
}

TextStream* OpenTextStreamForReplace(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  PathBuffer target;
  if (!FollowLinks(path, &target)) return nullptr;
  // Only a regular file is replaced. The target is looked at, not opened: it
  // is never read here, and opening a device may itself act on it.
  struct stat old;
  bool exists = lstat(target.text, &old) == 0;
  if (exists ? !S_ISREG(old.st_mode) : errno != ENOENT) return nullptr;
  PathBuffer temporary;
  int written = snprintf(temporary.text, sizeof temporary.text, "%s%sXXXXXX", target.text, kTemporaryInfix);
  if (written < 0 || static_cast<size_t>(written) >= sizeof temporary.text) return nullptr;
  RemoveLeftoverTemporaries(target.text);
  int fd = mkstemp(temporary.text);
  if (fd < 0) return nullptr;
  // mkstemp makes the file private; the table should keep the access it had.
  mode_t permissions;
  if (exists) {
    permissions = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    permissions = 0666 & ~mask;
  }
  TextStream* stream = fchmod(fd, permissions) == 0 ? TakeStream(StreamMode::Replace, fd) : nullptr;
  if (stream == nullptr) {
    close(fd);
    unlink(temporary.text);
    return nullptr;
  }
  strcpy(stream->temporary.text, temporary.text);
  strcpy(stream->target.text, target.text);  // shorter than the temporary name, so it fits
  return stream;
}

bool CommitTextStream(TextStream* stream) {
  if (stream == nullptr || stream->mode == StreamMode::Closed) return false;
  if (stream->mode != StreamMode::Replace) {
    CloseTextStream(stream);
    return false;
  }
  bool ok = FlushBuffer(stream) && fsync(stream->fd) == 0;
  if (close(stream->fd) != 0) ok = false;
  if (ok && rename(stream->temporary.text, stream->target.text) != 0) ok = false;
  if (!ok) {
    AbandonReplace(stream);
    return false;
  }
  // The rename is done and the new file is whole; flushing the folder makes the
  // rename itself survive a power cut. Failing that, the caller hears false,
  // but there is nothing left to undo.
  PathBuffer folder;
  FindFolder(stream->target.text, &folder);
  GiveBackStream(stream);
  int folderFd = open(folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  bool synced = fsync(folderFd) == 0;
  close(folderFd);
  return synced;
}

void LimitTextReading(TextStream* stream, size_t bytes) {
  if (stream != nullptr && stream->mode == StreamMode::Read) stream->readBudget = bytes;
}

namespace {

// A rewrite holds the lock for a few milliseconds; this only ends the wait
// when the game holding it has stopped dead in the middle of its rewrite.
constexpr long kLockWaitMilliseconds = 5000;
constexpr long kLockRetryMilliseconds = 2;
constexpr long kNanosecondsPerMillisecond = 1000000;

}  // namespace

bool LockRewrite(const char* path, RewriteLock* lock) {
  if (lock == nullptr) return false;
  lock->fd = -1;
  if (path == nullptr || path[0] == '\0') return false;
  PathBuffer target;
  if (!FollowLinks(path, &target)) return false;
  const timespec retry{0, kLockRetryMilliseconds * kNanosecondsPerMillisecond};
  for (long waited = 0; waited < kLockWaitMilliseconds; waited += kLockRetryMilliseconds) {
    // A missing file is made empty, which reads as the missing one would.
    int fd = OpenRegularFile(target.text, O_RDONLY | O_CREAT, 0666);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // A rewrite that ended while we waited put a new file in place; the
      // lock must be on the file that is there now.
      struct stat locked, current;
      if (fstat(fd, &locked) == 0 && stat(target.text, &current) == 0 && locked.st_dev == current.st_dev &&
          locked.st_ino == current.st_ino) {
        lock->fd = fd;
        return true;
      }
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return false;
    }
    close(fd);
    nanosleep(&retry, nullptr);
  }
  return false;
}

void UnlockRewrite(RewriteLock* lock) {
  if (lock == nullptr || lock->fd < 0) return;
  close(lock->fd);  // closing the only descriptor releases the lock
  lock->fd = -1;
}

void InjectTextWriteFailure(long bytesBeforeFailure) { writeBudget = bytesBeforeFailure < 0 ? -1 : bytesBeforeFailure; }
