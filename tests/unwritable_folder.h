// A folder nobody can add to or remove from while this lives, root included:
// its write bits go, and where that is not enough (root writes anyway) it is
// made immutable, where the file system has that flag and the system lets
// root set it. Unlike a read-only mount this needs neither root nor a process
// of its own.
#pragma once
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#endif

class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string folder) : folder_(std::move(folder)) {
    if (stat(folder_.c_str(), &before_) != 0 || chmod(folder_.c_str(), before_.st_mode & 0555) != 0) {
      reason_ = "cannot take the write bits of " + folder_ + ": " + std::strerror(errno);
      return;
    }
    bitsTaken_ = true;
    if (!Writable()) return;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = true;
    }
    const int error = errno;
    if (fd >= 0) close(fd);
    if (immutable_ && !Writable()) return;
    reason_ = "this user writes into a folder without write bits, and the folder cannot be made immutable (" +
              std::string(immutable_ ? "it still takes new files" : std::strerror(error)) + ")";
#else
    reason_ = "this user writes into a folder without write bits";
#endif
  }
  ~UnwritableFolder() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (immutable_) {
      int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
#endif
    if (bitsTaken_) chmod(folder_.c_str(), before_.st_mode & 07777);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  // True once nothing can be made in the folder; otherwise reason() says why.
  bool made() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

 private:
  // Whether a new entry can still be made: a folder is the least to clean up.
  bool Writable() const {
    const std::string probe = folder_ + "/.write-probe";
    if (mkdir(probe.c_str(), 0700) != 0) return false;
    rmdir(probe.c_str());
    return true;
  }

  std::string folder_;
  struct stat before_ {};
  bool bitsTaken_ = false;
  bool immutable_ = false;
  std::string reason_;
};
