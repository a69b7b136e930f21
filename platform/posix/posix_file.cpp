// The file calls of platform/os_file.h on a POSIX system (Linux, and the
// browser's emulated file system): descriptors, flock and rename.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os_file.h"
#include "platform/posix/posix_file.h"

namespace {

int Descriptor(OsFile file) { return static_cast<int>(file); }

// Opens without waiting and keeps the descriptor only for a regular file; the
// descriptor is blocking again on return.
OsFile OpenRegular(const char* path, int flags) {
  if (path == nullptr || strlen(path) >= kOsPathBytes) return kNoOsFile;
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return kNoOsFile;
  struct stat status;
  int statusFlags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || statusFlags < 0 ||
      fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
    close(fd);
    return kNoOsFile;
  }
  return fd;
}

struct PathBuffer {
  char text[kOsPathBytes];
};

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

// A rewrite holds the lock for a few milliseconds; this only ends the wait
// when the game holding it has stopped dead in the middle of its rewrite.
constexpr long kLockWaitMilliseconds = 5000;
constexpr long kLockRetryMilliseconds = 2;
constexpr long kNanosecondsPerMillisecond = 1000000;

int injectedLockError = 0;

// FileSizeLimitFailsTheSave: a write past the file-size limit a session
// manager set would end the whole game with SIGXFSZ; ignored, the write fails
// with EFBIG like a full disk, and the rewrite is abandoned.
void IgnoreFileSizeSignal() {
  static bool ignored = false;
  if (ignored) return;
  ignored = true;
  signal(SIGXFSZ, SIG_IGN);
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
  return static_cast<long>(nanoseconds / kNanosecondsPerMillisecond);
}

int TryLock(int fd) {
  if (injectedLockError == 0) return flock(fd, LOCK_EX | LOCK_NB);
  errno = injectedLockError;
  return -1;
}

}  // namespace

void InjectLockError(int error) { injectedLockError = error; }

OsFile OpenFileForReading(const char* path) { return OpenRegular(path, O_RDONLY); }

bool IsRegularFileAt(const char* path) {
  struct stat info;
  if (path == nullptr) return false;
  if (stat(path, &info) == 0) return S_ISREG(info.st_mode);
  // A folder on the way that is not ours to search hides what is there.
  return errno == EACCES;
}

OsFile CreateFileForWriting(const char* path) { return OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC); }

long ReadOsFile(OsFile file, void* destination, size_t bytes) {
  ssize_t n;
  do n = read(Descriptor(file), destination, bytes);
  while (n < 0 && errno == EINTR);
  return n;
}

bool WriteOsFile(OsFile file, const void* source, size_t bytes) {
  const char* from = static_cast<const char*>(source);
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = write(Descriptor(file), from + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SeekOsFile(OsFile file, uint64_t offset) {
  return lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool GetOsFileSize(OsFile file, uint64_t* bytes) {
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0 || status.st_size < 0) return false;
  *bytes = static_cast<uint64_t>(status.st_size);
  return true;
}

bool CloseOsFile(OsFile file) { return close(Descriptor(file)) == 0; }

bool BeginReplacingFile(const char* path, OsReplacement* replacement) {
  if (path == nullptr || path[0] == '\0' || replacement == nullptr) return false;
  replacement->file = kNoOsFile;
  PathBuffer target;
  if (!FollowLinks(path, &target)) return false;
  // Only a regular file is replaced. The target is looked at, not opened: it
  // is never read here, and opening a device may itself act on it.
  struct stat old;
  bool exists = lstat(target.text, &old) == 0;
  if (exists ? !S_ISREG(old.st_mode) : errno != ENOENT) return false;
  int written = snprintf(replacement->temporary, sizeof replacement->temporary, "%s%sXXXXXX", target.text,
                         kTemporaryInfix);
  if (written < 0 || static_cast<size_t>(written) >= sizeof replacement->temporary) return false;
  RemoveLeftoverTemporaries(target.text);
  IgnoreFileSizeSignal();
  int fd = mkstemp(replacement->temporary);
  if (fd < 0) return false;
  // mkstemp makes the file private; the table should keep the access it had.
  // A new one is always its owner's to read and write, whatever the umask
  // (Emscripten's starts at 0777): a table the game cannot read back is lost.
  mode_t permissions;
  if (exists) {
    permissions = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    permissions = (0666 & ~mask) | S_IRUSR | S_IWUSR;
  }
  if (fchmod(fd, permissions) != 0) {
    close(fd);
    unlink(replacement->temporary);
    return false;
  }
  strcpy(replacement->target, target.text);  // shorter than the temporary name, so it fits
  replacement->file = fd;
  return true;
}

bool FinishReplacingFile(OsReplacement* replacement) {
  if (replacement == nullptr || replacement->file == kNoOsFile) return false;
  int fd = Descriptor(replacement->file);
  replacement->file = kNoOsFile;
  bool ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  // rename replaces an existing target in one step.
  if (ok && rename(replacement->temporary, replacement->target) != 0) ok = false;
  if (!ok) {
    unlink(replacement->temporary);
    return false;
  }
  // The rename is done and the new file is whole; flushing the folder makes the
  // rename itself survive a power cut. Failing that, the caller hears false,
  // but there is nothing left to undo.
  PathBuffer folder;
  FindFolder(replacement->target, &folder);
  int folderFd = open(folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  bool synced = fsync(folderFd) == 0;
  close(folderFd);
  return synced;
}

void AbandonReplacingFile(OsReplacement* replacement) {
  if (replacement == nullptr || replacement->file == kNoOsFile) return;
  close(Descriptor(replacement->file));
  replacement->file = kNoOsFile;
  unlink(replacement->temporary);
}

RewriteLockAnswer LockRewrite(const char* path, RewriteLock* lock) {
  if (lock == nullptr) return RewriteLockAnswer::Failed;
  lock->file = kNoOsFile;
  if (path == nullptr || path[0] == '\0') return RewriteLockAnswer::Failed;
  PathBuffer target;
  if (!FollowLinks(path, &target)) return RewriteLockAnswer::Failed;
  // LockWaitOnTheClock: the wait is measured, so the time each try takes counts.
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long waited = 0; waited < kLockWaitMilliseconds; waited = MillisecondsSince(start)) {
    // A missing file is made empty, which reads as the missing one would.
    int fd = static_cast<int>(OpenRegular(target.text, O_RDONLY | O_CREAT));
    if (fd < 0) return RewriteLockAnswer::Failed;
    if (TryLock(fd) == 0) {
      // A rewrite that ended while we waited put a new file in place; the
      // lock must be on the file that is there now.
      struct stat locked, current;
      if (fstat(fd, &locked) == 0 && stat(target.text, &current) == 0 && locked.st_dev == current.st_dev &&
          locked.st_ino == current.st_ino) {
        lock->file = fd;
        return RewriteLockAnswer::Held;
      }
    } else if (errno == ENOLCK || errno == EOPNOTSUPP) {
      close(fd);
      return RewriteLockAnswer::Unsupported;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return RewriteLockAnswer::Failed;
    }
    close(fd);
    const long left = kLockWaitMilliseconds - MillisecondsSince(start);
    const timespec retry{0, std::clamp(left, 0L, kLockRetryMilliseconds) * kNanosecondsPerMillisecond};
    nanosleep(&retry, nullptr);
  }
  return RewriteLockAnswer::Failed;
}

void UnlockRewrite(RewriteLock* lock) {
  if (lock == nullptr || lock->file == kNoOsFile) return;
  close(Descriptor(lock->file));  // closing the only descriptor releases the lock
  lock->file = kNoOsFile;
}
