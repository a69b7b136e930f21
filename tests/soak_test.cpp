// A short soak of the whole game with random input; `make soak` runs the long one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/scratch_folder.h"
#include "tests/soak/soak.h"

TEST(Soak, RandomInputAcrossEveryScreenKeepsTheRecordSound) {
  SoakResult r;
  {
    ScratchFolder folder("soak");
    folder.CopyOf(ZORPA_RUN_DIR).Enter();
    r = RunSoak(30000, 7);
  }
  EXPECT_EQ(r.firstFailure, "");
  EXPECT_EQ(r.frames, 30000u);
  EXPECT_GT(r.playFrames, 1000u);
}
