// Whoever reads a failed test on a shared machine needs to know what the
// machine was like when it failed: with a full disk, files the game wrote are
// missing, and under heavy load, things come late. Each failing test prints
// both, once, beside its own failure.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string FreeSpace(const std::filesystem::path& folder) {
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) != 0) return folder.string() + ": cannot tell";
  const unsigned long long bytes = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
  std::string text = folder.string() + " has " + std::to_string(bytes >> 20) + " MiB free";
  // Less than the tests' own files need: the game's files cannot be written.
  if (bytes < (64ull << 20)) text += " (the disk is full)";
  return text;
}

class FailureContext : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { told_ = false; }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (told_ || !result.failed()) return;
    told_ = true;
    double load[3] = {-1, -1, -1};
    getloadavg(load, 3);
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string disks = FreeSpace(error ? std::filesystem::path("/tmp") : temporary);
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error && here != temporary) disks += "; " + FreeSpace(here);
    std::printf("The machine at this failure: %s; run queue %.1f %.1f %.1f (1, 5, 15 minutes) on %u cores\n",
                disks.c_str(), load[0], load[1], load[2], std::thread::hardware_concurrency());
    std::fflush(stdout);
  }
  bool told_ = false;
};

// Registered before main runs, so every test program linked with it reports.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureContext);
  return true;
}();

}  // namespace
