// Loaded into the real game with LD_PRELOAD by the desktop benchmark and the
// real-window tests: notes the moment of every frame handed to the screen, so
// frames can be counted and timed from outside on any build of the game, old
// or new, without the game carrying any tracing of its own. The times (steady clock, nanoseconds,
// one a line) are written to $ZORPA_FRAME_TRACE when the process ends.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// About twenty minutes of frames; later ones are not noted.
constexpr size_t kMaxFrames = 1 << 16;
int64_t frameTimes[kMaxFrames];
size_t frameCount = 0;

using PresentCall = void (*)(void*);

__attribute__((destructor)) void WriteTrace() {
  const char* path = std::getenv("ZORPA_FRAME_TRACE");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  for (size_t i = 0; i < frameCount; ++i) std::fprintf(file, "%lld\n", static_cast<long long>(frameTimes[i]));
  std::fclose(file);
}

}  // namespace

// Stands in for the display library's present call and passes it on.
extern "C" void SDL_RenderPresent(void* renderer) {
  static PresentCall next = reinterpret_cast<PresentCall>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (frameCount < kMaxFrames)
    frameTimes[frameCount++] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
  next(renderer);
}
