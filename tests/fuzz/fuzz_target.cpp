// One libFuzzer target; ZORPA_FUZZ_ENTRY names the reader it feeds.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!PrepareFuzzFolder()) {
    fprintf(stderr, "no scratch folder for the fuzzing\n");
    abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* fault = ZORPA_FUZZ_ENTRY(data, size)) {
    fprintf(stderr, "reader fault: %s\n", fault);
    abort();
  }
  return 0;
}
