/*
 * Opens first, then checks the type through the descriptor, so a path replaced meanwhile cannot
 * change which file was checked.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char* path, int flags, int permissions) {
  if (path == nullptr) return -1;
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, permissions);
  if (fd < 0) return -1;
  struct stat status;
  int statusFlags = fcntl(fd, F_GETFL);
  // F_SETFL sets the status flags as a whole, so those just read go back with only O_NONBLOCK
  // cleared.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || statusFlags < 0 ||
      fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
