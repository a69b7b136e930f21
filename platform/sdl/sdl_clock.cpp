// The SDL host's clock and its sleeps, on the system's monotonic clock. The
// clock is our own rather than SDL's, so a sleep can end at the very moment
// the clock's reading turns: a wait for a reading then needs no polling.
#include <SDL.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/host.h"

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
// SDL's event wait counts whole milliseconds and may end a little late, so it
// stops this far ahead of the moment; the rest is one sleep to the moment.
constexpr int64_t kEventWaitLeadMs = 2;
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

}  // namespace

bool HostWaitForEvent(uint32_t dueTime) {
  const int64_t moment = MomentOfReading(dueTime);
  const int64_t left = moment - MonotonicNs();
  if (left <= 0) return false;
  // Blocks on the display connection; an event of any kind ends it early.
  if (left / kNsPerMs > kEventWaitLeadMs)
    SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kNsPerMs - kEventWaitLeadMs));
  else SleepUntilMoment(moment);
  return true;
}

uint32_t HostClock() { return static_cast<uint32_t>(ElapsedMs()); }
int64_t HostCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }
void HostSleep(uint32_t milliseconds) { SleepUntilMoment(MonotonicNs() + int64_t{milliseconds} * kNsPerMs); }

void HostSleepUntilClock(uint32_t dueTime) {
  const int64_t moment = MomentOfReading(dueTime) - kSleepLeadNs;
  if (moment > MonotonicNs()) SleepUntilMoment(moment);
}
