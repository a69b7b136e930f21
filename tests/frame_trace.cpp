// Loaded into the real game with LD_PRELOAD by the desktop benchmark and the
// real-window tests: notes the moment of every frame handed to the screen, so
// frames can be counted and timed from outside on any build of the game, old
// or new, without the game carrying any tracing of its own. The times (steady
// clock, nanoseconds, one a line) are written to $ZORPA_FRAME_TRACE when the
// process ends. It also counts the heap calls the main thread makes, the
// display library's included; with $ZORPA_HEAP_TRACE set, the count reached
// by each frame is written there, one a line beside the times.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);
}

namespace {

// About twenty minutes of frames; later ones are not noted.
constexpr size_t kMaxFrames = 1 << 16;
int64_t frameTimes[kMaxFrames];
uint64_t frameHeapCalls[kMaxFrames];
size_t frameCount = 0;

using PresentCall = void (*)(void*);

// Only the main thread counts; the others' calls are the libraries' business.
uint64_t mainThreadHeapCalls = 0;
__thread int onMainThread = -1;

inline void CountHeapCall() {
  if (onMainThread < 0) onMainThread = syscall(SYS_gettid) == getpid();
  if (onMainThread != 0) ++mainThreadHeapCalls;
}

// Set while one of SDL's present calls runs on the main thread.
bool insidePresent = false;

void NoteFrame() {
  if (frameCount >= kMaxFrames) return;
  frameHeapCalls[frameCount] = mainThreadHeapCalls;
  frameTimes[frameCount++] =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WriteNumbers(const char* variable, const int64_t* times, const uint64_t* counts) {
  const char* path = std::getenv(variable);
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  for (size_t i = 0; i < frameCount; ++i) {
    if (times != nullptr) std::fprintf(file, "%lld\n", static_cast<long long>(times[i]));
    if (counts != nullptr) std::fprintf(file, "%llu\n", static_cast<unsigned long long>(counts[i]));
  }
  std::fclose(file);
}

__attribute__((destructor)) void WriteTrace() {
  WriteNumbers("ZORPA_FRAME_TRACE", frameTimes, nullptr);
  WriteNumbers("ZORPA_HEAP_TRACE", nullptr, frameHeapCalls);
}

}  // namespace

// Stand in for the display library's present calls (a renderer's, or the
// window surface's) and pass them on.
extern "C" void SDL_RenderPresent(void* renderer) {
  static PresentCall next = reinterpret_cast<PresentCall>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  NoteFrame();
  insidePresent = true;
  next(renderer);
  insidePresent = false;
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
  using Call = int (*)(void*);
  static Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  NoteFrame();
  insidePresent = true;
  const int result = next(window);
  insidePresent = false;
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  using Call = int (*)(void*, const void*, int);
  static Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  NoteFrame();
  insidePresent = true;
  const int result = next(window, rects, count);
  insidePresent = false;
  return result;
}

// The game's own shared-memory put on X11, which stands for SDL's window
// surface there; SDL's own puts inside its present calls are not frames again.
extern "C" int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sourceX, int sourceY,
                            int targetX, int targetY, unsigned width, unsigned height, int sendEvent) {
  using Call = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int);
  static Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XShmPutImage"));
  if (!insidePresent) NoteFrame();
  return next(display, drawable, gc, image, sourceX, sourceY, targetX, targetY, width, height, sendEvent);
}

// The heap, counted and passed to the C library's own allocator.
extern "C" void* malloc(size_t size) {
  CountHeapCall();
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  CountHeapCall();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* memory, size_t size) {
  CountHeapCall();
  return __libc_realloc(memory, size);
}
extern "C" void free(void* memory) {
  if (memory != nullptr) CountHeapCall();
  __libc_free(memory);
}
extern "C" void* memalign(size_t alignment, size_t size) {
  CountHeapCall();
  return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  CountHeapCall();
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** memory, size_t alignment, size_t size) {
  CountHeapCall();
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  *memory = __libc_memalign(alignment, size);
  return *memory != nullptr ? 0 : 12;  // ENOMEM
}
