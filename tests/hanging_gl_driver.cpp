// Stands in for a GL driver that hangs as it is loaded (a broken GPU driver
// waiting on a device that never answers): whoever loads it never gets back.
#include <unistd.h>

namespace {

__attribute__((constructor)) void HangForEver() {
  for (;;) pause();
}

}  // namespace
