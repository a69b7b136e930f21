// The Windows host's wait for a clock reading (HostWaitForEvent), on the real
// system calls: with nothing for the thread it answers once, false, with the
// clock at the reading and never before it; a message posted meanwhile ends
// it early with true. The Wine test runs it and reads its exit status.
//   wait_probe.exe
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/host.h"

namespace {

constexpr int kWaits = 40;
// A message posted this far into a wait this long ends it far from its end.
constexpr DWORD kPostAfterMs = 20;
constexpr uint32_t kLongWaitMs = 1000;

DWORD WINAPI PostLater(void* thread) {
  Sleep(kPostAfterMs);
  PostThreadMessageA(static_cast<DWORD>(reinterpret_cast<uintptr_t>(thread)), WM_USER, 0, 0);
  return 0;
}

}  // namespace

int main() {
  // Makes the thread's message queue, as the game's window does.
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  for (int i = 0; i < kWaits; ++i) {
    const uint32_t due = HostClock() + 3 + static_cast<uint32_t>(i % 10);
    if (HostWaitForEvent(due)) {
      std::fprintf(stderr, "wait_probe: a wait with nothing for the thread answered true\n");
      return 1;
    }
    const int32_t past = static_cast<int32_t>(HostClock() - due);
    if (past < 0) {
      std::fprintf(stderr, "wait_probe: a wait answered false %d ms before its reading\n", -past);
      return 2;
    }
  }
  const uint32_t start = HostClock();
  HANDLE poster = CreateThread(nullptr, 0, PostLater,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0, nullptr);
  if (poster == nullptr) return 3;
  const bool early = HostWaitForEvent(start + kLongWaitMs);
  const uint32_t took = HostClock() - start;
  WaitForSingleObject(poster, INFINITE);
  CloseHandle(poster);
  if (!early || took >= kLongWaitMs / 2) {
    std::fprintf(stderr, "wait_probe: a posted message ended the wait after %u ms, answering %s\n", took,
                 early ? "true" : "false");
    return 4;
  }
  if (!PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE)) return 5;
  return 0;
}
