// The SDL host's clock and its sleeps, on the system's monotonic clock. The
// clock is our own rather than SDL's, so a sleep can end at the very moment
// the clock's reading turns: a wait for a reading then needs no polling.
#include <SDL.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
// SDL's event wait counts whole milliseconds and may end a little late, so it
// stops this far ahead of the moment; the rest is one sleep to the moment.
constexpr int64_t kEventWaitLeadMs = 2;
// A frame's work is about 0.6 ms: a turn this short still runs most frames
// through, and the scheduler lets a thread that asks for short turns in ahead
// of those running long ones when it wakes (Linux 6.12 and later; earlier
// kernels keep their own turn for it).
constexpr uint64_t kTurnNs = 500000;
// The start-up wait polls after its sleep and decides its own end, so its
// sleep ends this much before the moment, never past it.
constexpr int64_t kSleepLeadNs = 500000;

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}

// The clock read 0 at its first reading.
int64_t OriginNs() {
  static const int64_t origin = MonotonicNs();
  return origin;
}

int64_t ElapsedMs() { return (MonotonicNs() - OriginNs()) / kNsPerMs; }

// The monotonic moment at which the clock comes to read `reading` (the
// nearest such moment; the reading wraps at 2^32).
int64_t MomentOfReading(uint32_t reading) {
  const int64_t elapsed = ElapsedMs();
  const int32_t ahead = static_cast<int32_t>(reading - static_cast<uint32_t>(elapsed));
  return OriginNs() + (elapsed + ahead) * kNsPerMs;
}

void SleepUntilMoment(int64_t moment) {
  const timespec at{static_cast<time_t>(moment / kNsPerSecond), static_cast<long>(moment % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// The first form of the kernel's scheduling attributes (sched_setattr(2));
// the C library has no declaration of its own.
struct SchedulingAttributes {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};

}  // namespace

void AskForShortTurns() {
  SchedulingAttributes attributes = {};
  attributes.size = sizeof attributes;
  attributes.policy = SCHED_OTHER;
  // The thread keeps its niceness; only the length of its turns changes.
  attributes.nice = getpriority(PRIO_PROCESS, 0);
  attributes.runtime = kTurnNs;
  syscall(SYS_sched_setattr, 0, &attributes, 0);
}

bool HostWaitForEvent(uint32_t dueTime) {
  const int64_t moment = MomentOfReading(dueTime);
  const int64_t left = moment - MonotonicNs();
  if (left <= 0) return false;
  // Blocks on the display connection; an event of any kind ends it early.
  if (left / kNsPerMs > kEventWaitLeadMs) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kNsPerMs - kEventWaitLeadMs));
    return true;
  }
  // The last stretch looks at nothing: the core's pass at the reading polls.
  SleepUntilMoment(moment);
  return false;
}

uint32_t HostClock() { return static_cast<uint32_t>(ElapsedMs()); }
int64_t HostCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }
void HostSleep(uint32_t milliseconds) { SleepUntilMoment(MonotonicNs() + int64_t{milliseconds} * kNsPerMs); }

void HostSleepUntilClock(uint32_t dueTime) {
  const int64_t moment = MomentOfReading(dueTime) - kSleepLeadNs;
  if (moment > MonotonicNs()) SleepUntilMoment(moment);
}
