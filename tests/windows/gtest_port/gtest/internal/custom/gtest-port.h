// The framework's own hook for a port, found before its default (an empty
// file) on the Windows build's include path. The -win32 compilers have no
// std::mutex or std::condition_variable, which the framework needs only for
// the one class below; its thread tests are never built here, and our suites
// run on one thread, so a flag is all the class has to be.
#pragma once
#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
