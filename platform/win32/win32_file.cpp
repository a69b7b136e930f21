// The file calls of platform/os_file.h on Windows: kernel32 handles, always
// binary. A file is a regular file when its attributes say it is neither a
// folder nor a device and the opened handle is a disk file; the table is
// replaced with MoveFileExA, since a plain rename refuses an existing name,
// and its rewrite lock is a LockFileEx lock on a file beside it.
#include <cstdio>
#include <cstring>

#include "platform/os_file.h"
#include "platform/win32/win32_native.h"

namespace {

HANDLE Handle(OsFile file) { return reinterpret_cast<HANDLE>(file); }
OsFile FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoOsFile : reinterpret_cast<OsFile>(handle);
}

// Others may read, write, rename and replace a file while we hold it open,
// as on POSIX: the table's lock holder keeps it open while the rewrite puts
// a new file in its place.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool FitsPath(const char* path) { return path != nullptr && path[0] != '\0' && strlen(path) < kOsPathBytes; }

// Missing counts as acceptable here; the open that follows decides.
bool IsNotRegular(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

// Opens and keeps the handle only for a disk file. Device names (NUL, CON,
// COM1) open as character devices and are refused like a folder.
OsFile OpenRegular(const char* path, DWORD access, DWORD disposition) {
  if (!FitsPath(path) || IsNotRegular(GetFileAttributesA(path))) return kNoOsFile;
  HANDLE handle = CreateFileA(path, access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoOsFile;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return kNoOsFile;
  }
  return FromHandle(handle);
}

// A device name (NUL, CON, COM1) stands for its device in every folder; it
// is never a file to replace.
bool IsDevice(const char* path) {
  HANDLE handle = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return device;
}

// The temporary file of a rewrite is named after its target, so that one left
// by a rewrite that was killed can be told apart and cleared by the next one.
constexpr const char* kTemporaryInfix = ".tmp.";
constexpr size_t kTemporarySuffixLength = 6;
// Old enough that no rewrite can still be writing it: a live one takes milliseconds.
constexpr ULONGLONG kLeftoverAge100ns = 60ull * 10000000ull;

ULONGLONG AsCount(FILETIME time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

void RemoveLeftoverTemporaries(const char* target) {
  char pattern[kOsPathBytes + 8];
  if (std::snprintf(pattern, sizeof pattern, "%s%s*", target, kTemporaryInfix) >= static_cast<int>(sizeof pattern))
    return;
  const char* slash = std::strrchr(target, '\\');
  const char* forward = std::strrchr(target, '/');
  if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
  const size_t folderLength = slash != nullptr ? static_cast<size_t>(slash - target) + 1 : 0;
  const size_t nameLength = std::strlen(target + folderLength) + std::strlen(kTemporaryInfix) + kTemporarySuffixLength;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) continue;
    if (std::strlen(found.cFileName) != nameLength) continue;
    if (AsCount(now) - AsCount(found.ftLastWriteTime) < kLeftoverAge100ns) continue;
    char leftover[kOsPathBytes + MAX_PATH];
    std::snprintf(leftover, sizeof leftover, "%.*s%s", static_cast<int>(folderLength), target, found.cFileName);
    DeleteFileA(leftover);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// A rewrite holds the lock for a few milliseconds; this only ends the wait
// when the game holding it has stopped dead in the middle of its rewrite.
constexpr DWORD kLockWaitMilliseconds = 5000;
constexpr DWORD kLockRetryMilliseconds = 2;
// TwoGamesSavingBothKeepTheirEntries: Windows cannot put a new file in the
// place of one that is still open, so the lock cannot be held on the table
// itself across its rewrite: it is held on <table>.lock, which is never
// replaced and holds nothing.
constexpr const char* kLockSuffix = ".lock";

}  // namespace

OsFile OpenFileForReading(const char* path) { return OpenRegular(path, GENERIC_READ, OPEN_EXISTING); }

bool IsRegularFileAt(const char* path) {
  if (!FitsPath(path)) return false;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_ACCESS_DENIED;
  return !IsNotRegular(attributes) && !IsDevice(path);
}

OsFile CreateFileForWriting(const char* path) { return OpenRegular(path, GENERIC_WRITE, CREATE_ALWAYS); }

long ReadOsFile(OsFile file, void* destination, size_t bytes) {
  // One call reads at most a gigabyte, which no reader asks for anyway.
  const DWORD asked = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
  DWORD read = 0;
  if (!ReadFile(Handle(file), destination, asked, &read, nullptr)) return -1;
  return static_cast<long>(read);
}

bool WriteOsFile(OsFile file, const void* source, size_t bytes) {
  const char* from = static_cast<const char*>(source);
  size_t done = 0;
  while (done < bytes) {
    const size_t left = bytes - done;
    const DWORD asked = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(Handle(file), from + done, asked, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool SeekOsFile(OsFile file, uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(Handle(file), distance, nullptr, FILE_BEGIN) != 0;
}

bool GetOsFileSize(OsFile file, uint64_t* bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(file), &size) || size.QuadPart < 0) return false;
  *bytes = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool CloseOsFile(OsFile file) { return CloseHandle(Handle(file)) != 0; }

// Windows' links are left alone: the table is replaced where its name is.
bool BeginReplacingFile(const char* path, OsReplacement* replacement) {
  if (!FitsPath(path) || replacement == nullptr) return false;
  replacement->file = kNoOsFile;
  const DWORD old = GetFileAttributesA(path);
  if (IsNotRegular(old)) return false;
  if (old == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  if (IsDevice(path)) return false;
  // Windows refuses to move a file over a read-only one (Wine does not): the
  // rewrite is refused before it begins, the same on every Windows.
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0) return false;
  RemoveLeftoverTemporaries(path);
  // A name of its own for each try: the clock, the process and a count.
  static unsigned attempt = 0;
  for (int tries = 0; tries < 100; ++tries) {
    const unsigned tag = (GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (++attempt * 7919u)) % 1000000u;
    const int written = std::snprintf(replacement->temporary, sizeof replacement->temporary, "%s%s%06u", path,
                                      kTemporaryInfix, tag);
    if (written < 0 || static_cast<size_t>(written) >= sizeof replacement->temporary) return false;
    HANDLE handle = CreateFileA(replacement->temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      std::strcpy(replacement->target, path);  // shorter than the temporary name, so it fits
      replacement->file = FromHandle(handle);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool FinishReplacingFile(OsReplacement* replacement) {
  if (replacement == nullptr || replacement->file == kNoOsFile) return false;
  HANDLE handle = Handle(replacement->file);
  replacement->file = kNoOsFile;
  bool ok = FlushFileBuffers(handle) != 0;
  if (!CloseHandle(handle)) ok = false;
  // Write-through: the move is on the disk when the call returns, so there is
  // no folder to flush afterwards.
  if (ok &&
      !MoveFileExA(replacement->temporary, replacement->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ok = false;
  if (!ok) DeleteFileA(replacement->temporary);
  return ok;
}

void AbandonReplacingFile(OsReplacement* replacement) {
  if (replacement == nullptr || replacement->file == kNoOsFile) return;
  CloseHandle(Handle(replacement->file));
  replacement->file = kNoOsFile;
  DeleteFileA(replacement->temporary);
}

RewriteLockAnswer LockRewrite(const char* path, RewriteLock* lock) {
  if (lock == nullptr) return RewriteLockAnswer::Failed;
  lock->file = kNoOsFile;
  char lockPath[kOsPathBytes + 8];
  if (!FitsPath(path) || IsNotRegular(GetFileAttributesA(path)) ||
      std::snprintf(lockPath, sizeof lockPath, "%s%s", path, kLockSuffix) >= static_cast<int>(sizeof lockPath))
    return RewriteLockAnswer::Failed;
  OsFile file = OpenRegular(lockPath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == kNoOsFile) return RewriteLockAnswer::Failed;
  for (DWORD waited = 0; waited < kLockWaitMilliseconds; waited += kLockRetryMilliseconds) {
    OVERLAPPED whole = {};
    if (LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      lock->file = file;
      return RewriteLockAnswer::Held;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
      CloseHandle(Handle(file));
      return RewriteLockAnswer::Unsupported;
    }
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) break;
    Sleep(kLockRetryMilliseconds);
  }
  CloseHandle(Handle(file));
  return RewriteLockAnswer::Failed;
}

void UnlockRewrite(RewriteLock* lock) {
  if (lock == nullptr || lock->file == kNoOsFile) return;
  // Closing the handle lets the lock go with it.
  CloseHandle(Handle(lock->file));
  lock->file = kNoOsFile;
}
