// Counts heap allocations across a thousand frames of each screen, after that
// screen's first frame, on the headless host. The game promises none: every
// pool, grid and buffer is part of the game record.
//
// glibc lets a program replace malloc and friends; ours count while counting
// is on and hand the work to glibc's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "tests/scratch_folder.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
void Count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  Count();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Count();
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void free(void* p) { __libc_free(p); }
}

namespace {

// Runs main-loop passes until n more frames have been shown.
void RunFrames(int n) {
  uint64_t target = HeadlessFramesPresented() + static_cast<uint64_t>(n);
  int exitValue = 0;
  while (HeadlessFramesPresented() < target) RunMainLoopPass(&exitValue);
}

TEST(NoAllocation, AThousandFramesOfEachScreenAllocateNothing) {
  ScratchFolder folder("alloc");
  folder.CopyOf(ZORPA_RUN_DIR).Enter();

  HeadlessReset();
  ASSERT_TRUE(StartUp());
  struct Visit {
    Screen screen;
    const char* name;
  };
  for (Visit visit : {Visit{Screen::Menu, "menu"}, Visit{Screen::Play, "play"}, Visit{Screen::Help, "help"},
                      Visit{Screen::HighScores, "high scores"}, Visit{Screen::GameOver, "game over"}}) {
    game.screen = visit.screen;
    if (visit.screen == Screen::GameOver) game.score = -1000;  // no place: no name is asked for
    RunFrames(1);                                              // a screen's first frame may read its file
    allocations = 0;
    counting = true;
    RunFrames(1000);
    counting = false;
    EXPECT_EQ(allocations.load(), 0u) << visit.name;
    EXPECT_EQ(game.screen, visit.screen) << visit.name;  // no input: the screen stays
  }
}

}  // namespace
