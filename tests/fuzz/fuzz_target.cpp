// One libFuzzer target; ZORPA_FUZZ_ENTRY names the reader it feeds.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_entries.h"

// The move into the scratch folder waits for the first input: by then the
// corpus has been read, and a parent that only starts jobs never moves (its
// job logs stay where it was started).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    if (!PrepareFuzzFolder()) {
      fprintf(stderr, "no scratch folder for the fuzzing\n");
      abort();
    }
    atexit(LeaveFuzzFolder);
    ready = true;
  }
  if (const char* fault = ZORPA_FUZZ_ENTRY(data, size)) {
    fprintf(stderr, "reader fault: %s\n", fault);
    abort();
  }
  return 0;
}
