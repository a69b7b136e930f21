// How many bytes this process has taken from files so far, as the kernel
// counts them: a reader's bound shows as a small difference however large the
// file, with no clock involved.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

inline uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}
