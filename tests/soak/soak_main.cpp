// The full soak: zorpa_soak [FRAMES] [SEED], run in a copy of the run folder.
#include <cstdio>
#include <cstdlib>

#include "tests/soak/soak.h"

int main(int argc, char** argv) {
  // Both arguments are decimal and optional: a million frames and seed 1 by default.
  uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  SoakResult r = RunSoak(frames, seed);
  std::printf("%llu frames (%llu in play), %llu game overs, %llu level changes, %llu restarts after quitting\n",
              static_cast<unsigned long long>(r.frames), static_cast<unsigned long long>(r.playFrames),
              static_cast<unsigned long long>(r.gameOvers), static_cast<unsigned long long>(r.levelsStarted),
              static_cast<unsigned long long>(r.restarts));
  // The counts are already printed, so a failed run also shows how far it got. The exit status of
  // 1 lets a calling script or make stop on it.
  if (!r.firstFailure.empty()) {
    std::printf("FAILED at %s\n", r.firstFailure.c_str());
    return 1;
  }
  std::printf("every check held\n");
  return 0;
}
