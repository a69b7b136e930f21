// A short soak of the whole game with random input; `make soak` runs the long one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/soak/soak.h"

TEST(Soak, RandomInputAcrossEveryScreenKeepsTheRecordSound) {
  char pattern[] = "/tmp/zorpa-soak-XXXXXX";
  std::filesystem::path folder = mkdtemp(pattern);
  std::filesystem::copy(ZORPA_RUN_DIR, folder, std::filesystem::copy_options::recursive);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  SoakResult r = RunSoak(30000, 7);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(r.firstFailure, "");
  EXPECT_EQ(r.frames, 30000u);
  EXPECT_GT(r.playFrames, 1000u);
}
