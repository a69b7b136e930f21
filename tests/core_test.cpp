// The main loop's pacing, the window procedure's routing and start-up, on the
// headless host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "core/input.h"
#include "platform/headless/headless.h"
#include "render/display.h"
#include "tests/scratch_folder.h"

namespace {

// A scratch working directory with a one-brick level 1, so StartLevel can run.
class OneBrickFolder : public ScratchFolder {
 public:
  OneBrickFolder() : ScratchFolder("core") {
    WithFolder("maps").Enter();
    std::ofstream map("maps/1.map");
    map << "1";
    for (int i = 1; i < 600; ++i) map << " 0";
  }
};

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    game = GameState{};
    ASSERT_TRUE(CreateMainWindow());
    ASSERT_TRUE(InitDirectDraw());
    LoadImages();
    HeadlessSetClockStep(0);
  }
  // One idle pass at the given clock reading; true when the menu's tick ran
  // (it sets the backdrop speed of the front-end screens, drawn or not).
  bool IdlePassAt(uint32_t now) {
    HeadlessSetClock(now);
    game.backdropSpeed = kUntouched;
    int exitValue = 0;
    EXPECT_TRUE(RunMainLoopPass(&exitValue));
    return game.backdropSpeed != kUntouched;
  }
  static constexpr double kUntouched = 42.0;
  OneBrickFolder scratch_;
};

TEST_F(MainLoop, FirstIdlePassGathersAndTheSecondRunsTheFirstFrame) {
  EXPECT_FALSE(IdlePassAt(5000));
  EXPECT_EQ(game.timeAccumulator, 5000u);
  EXPECT_EQ(game.lastFrameTime, 5000u);
  EXPECT_TRUE(IdlePassAt(5000));
  EXPECT_EQ(game.timeAccumulator, 0u);  // the time since the previous idle pass, not the excess
}

TEST_F(MainLoop, FrameRunsOnlyWhenMoreThanTheIntervalHasGathered) {
  struct Case {
    uint32_t gathered;
    bool frame;
  };
  for (Case c : {Case{19, false}, Case{20, false}, Case{21, true}, Case{500, true}}) {
    game.timeAccumulator = c.gathered;
    game.lastFrameTime = 1000;
    EXPECT_EQ(IdlePassAt(1003), c.frame) << c.gathered;
    EXPECT_EQ(game.timeAccumulator, c.frame ? 3u : c.gathered + 3) << c.gathered;
    EXPECT_EQ(game.lastFrameTime, 1003u);
  }
}

TEST_F(MainLoop, RunsAFrameEvery21MsOnAOneMillisecondClock) {
  IdlePassAt(0);
  std::vector<uint32_t> frames;
  for (uint32_t now = 1; now <= 211; ++now)
    if (IdlePassAt(now)) frames.push_back(now);
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_EQ(frames.front(), 22u);  // 21 ms gathered by the pass before
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 21u);
}

// Frames of the first second, as the readings they ran at, with paint messages
// arriving at the given readings; `passes` counts the loop's passes.
struct PacedRun {
  std::vector<uint32_t> frames;
  int passes = 0;
};

class IdleWait : public MainLoop {
 protected:
  void Pass(PacedRun* run) {
    game.backdropSpeed = kUntouched;
    int exitValue = 0;
    RunMainLoopPass(&exitValue);
    ++run->passes;
    if (game.backdropSpeed != kUntouched) run->frames.push_back(game.lastFrameTime);
  }
  // A polling loop on a fast machine: several passes at every reading.
  PacedRun RunPolling(const std::vector<uint32_t>& messagesAt) {
    PacedRun run;
    for (uint32_t now = 0; now <= 1000; ++now) {
      HeadlessSetClock(now);
      for (uint32_t at : messagesAt)
        if (at == now) HeadlessPostMessage(WM_PAINT, 0, 0);
      for (int pass = 0; pass < 3; ++pass) Pass(&run);
    }
    return run;
  }
  // A sleeper: the wait moves the clock to the reading asked for, or to the
  // next message's arrival; `early` wakes it a millisecond short every other time.
  PacedRun RunSleeping(const std::vector<uint32_t>& messagesAt, bool early) {
    PacedRun run;
    size_t nextMessage = 0;
    bool wakeShort = false;
    HeadlessSetIdleWait([&](uint32_t due) {
      wakeShort = early && !wakeShort;
      uint32_t wake = wakeShort && due > HeadlessClock() + 1 ? due - 1 : due;
      if (nextMessage < messagesAt.size() && messagesAt[nextMessage] <= wake) {
        HeadlessSetClock(messagesAt[nextMessage++]);
        HeadlessPostMessage(WM_PAINT, 0, 0);
      } else {
        HeadlessSetClock(wake);
      }
    });
    HeadlessSetClock(0);
    // Bounded, since a loop that never waits would never move this clock.
    while (HeadlessClock() <= 1000 && run.passes < 10000) Pass(&run);
    HeadlessSetIdleWait(nullptr);
    return run;
  }
};

TEST_F(IdleWait, IdleBetweenFramesLeavesEveryFrameAtTheReadingPollingGives) {
  struct Case {
    const char* name;
    std::vector<uint32_t> messagesAt;
    bool early;
  };
  const Case cases[] = {
      {"no messages", {}, false},
      {"messages mid-wait and at frame readings", {7, 30, 64, 65, 300, 505}, false},
      {"early wakes", {30, 505}, true},
  };
  for (const Case& c : cases) {
    game.timeAccumulator = 0;
    game.lastFrameTime = 0;
    PacedRun polled = RunPolling(c.messagesAt);
    game.timeAccumulator = 0;
    game.lastFrameTime = 0;
    PacedRun slept = RunSleeping(c.messagesAt, c.early);
    ASSERT_GE(polled.frames.size(), 40u) << c.name;
    EXPECT_EQ(slept.frames, polled.frames) << c.name;
    // And it did idle: a few passes a frame, where polling made dozens.
    EXPECT_LT(slept.passes, 5 * static_cast<int>(slept.frames.size()) + 20) << c.name;
  }
}

TEST_F(MainLoop, MessagePassLeavesTheClockAlone) {
  IdlePassAt(100);
  HeadlessPostMessage(WM_PAINT, 0, 0);
  HeadlessSetClock(150);
  game.backdropSpeed = kUntouched;
  int exitValue = 0;
  EXPECT_TRUE(RunMainLoopPass(&exitValue));
  EXPECT_EQ(game.lastFrameTime, 100u);
  EXPECT_EQ(game.timeAccumulator, 100u);
  EXPECT_EQ(game.backdropSpeed, kUntouched);
  EXPECT_EQ(HeadlessQueuedMessages(), 0u);
}

TEST_F(MainLoop, ElapsedTimeIsTakenAcrossTheClockWrap) {
  game.lastFrameTime = 0xFFFFFFF0u;
  game.timeAccumulator = 0;
  EXPECT_FALSE(IdlePassAt(0x5));
  EXPECT_EQ(game.timeAccumulator, 21u);
  EXPECT_TRUE(IdlePassAt(0x10));
}

TEST_F(MainLoop, LostDisplayWaitsWhileMinimisedThenRestoresThenTicks) {
  game.timeAccumulator = 100;
  HeadlessLoseDisplay();
  HeadlessSetMinimised(true);
  Surface* oldLetters = game.lettersImage;
  EXPECT_TRUE(IdlePassAt(1000));  // displayActive was still 1: the tick ran, then the loss was seen
  EXPECT_EQ(game.displayActive, 0);
  game.timeAccumulator = 100;
  EXPECT_FALSE(IdlePassAt(2000));
  EXPECT_EQ(game.displayActive, 0);
  EXPECT_EQ(game.lettersImage, oldLetters);

  HeadlessSetMinimised(false);
  game.timeAccumulator = 100;
  EXPECT_FALSE(IdlePassAt(3000));  // this pass restores
  EXPECT_EQ(game.displayActive, 1);
  EXPECT_NE(game.lettersImage, oldLetters);
  game.timeAccumulator = 100;
  EXPECT_TRUE(IdlePassAt(4000));  // and the next one ticks again
}

TEST_F(MainLoop, InactiveDisplayIsRestoredEvenWhenNoLongerLost) {
  game.displayActive = 0;
  game.timeAccumulator = 100;
  Surface* oldBlank = game.blankImage;
  EXPECT_FALSE(IdlePassAt(1000));
  EXPECT_EQ(game.displayActive, 1);
  EXPECT_NE(game.blankImage, oldBlank);
}

TEST_F(MainLoop, QuitMessageEndsTheLoopWithItsValue) {
  HeadlessPostMessage(WM_QUIT, 7, 0);
  int exitValue = 0;
  EXPECT_FALSE(RunMainLoopPass(&exitValue));
  EXPECT_EQ(exitValue, 7);
}

TEST_F(MainLoop, F1LeavesOnlyPlayForTheMenuWithLevelOnePrepared) {
  for (Screen screen : {Screen::Menu, Screen::Help, Screen::HighScores, Screen::GameOver, Screen::Play}) {
    game.screen = screen;
    game.level = 9;
    game.ballCount = 40;
    MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_F1, 0);
    if (screen == Screen::Play) {
      EXPECT_EQ(game.screen, Screen::Menu);
      EXPECT_EQ(game.level, 1);
      EXPECT_EQ(game.ballCount, 7);  // StartLevel ran
      EXPECT_EQ(game.bricks[0][0], 1);
    } else {
      EXPECT_EQ(game.screen, screen);
      EXPECT_EQ(game.level, 9);
    }
  }
}

TEST_F(MainLoop, EscapeAndWindowDestructionQuitOnEveryScreen) {
  for (Screen screen : {Screen::Menu, Screen::Play, Screen::Help, Screen::HighScores, Screen::GameOver}) {
    game.screen = screen;
    EXPECT_THROW(MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0), HeadlessExit);
    ASSERT_TRUE(InitDirectDraw());
  }
  EXPECT_THROW(MainWindowProc(game.mainWindow, WM_DESTROY, 0, 0), HeadlessExit);
}

TEST_F(MainLoop, F1AndEscapeBelongToNameEntryInTheWindowProcedure) {
  game.screen = Screen::GameOver;
  game.nameEntryActive = 1;
  MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_F1, 0);  // F1 types a 'p'
  EXPECT_EQ(game.nameBuffer[0], 'p');
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_NO_THROW(MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0));  // abandons the entry
  EXPECT_EQ(game.nameEntryActive, 0);
  EXPECT_THROW(MainWindowProc(game.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0), HeadlessExit);
}

TEST(Clock, WaitSpansTheWrapAndLastsTheGivenTime) {
  HeadlessReset();
  HeadlessSetClock(0xFFFFFF00u);
  PollClockUntil(0xFFFFFF00u, 1000);
  EXPECT_GE(timeGetTime() - 0xFFFFFF00u, 1000u);
  EXPECT_LE(timeGetTime() - 0xFFFFFF00u, 1010u);
  uint32_t before = timeGetTime();
  PollClockUntil(before, -5);
  EXPECT_LE(timeGetTime() - before, 3u);
}

TEST(StartUp, TakesAboutThreeSecondsAndLeavesTheMenuFirst) {
  OneBrickFolder scratch;
  HeadlessReset();
  game = GameState{};
  EXPECT_EQ(BlankTileRect.right, 32);
  EXPECT_EQ(BlankTileRect.bottom, 32);
  EXPECT_EQ(game.highScoreRank, -1);
  ASSERT_TRUE(StartUp());
  uint32_t elapsed = timeGetTime();
  EXPECT_GE(elapsed, 3000u);
  EXPECT_LT(elapsed, 3100u);
  EXPECT_EQ(game.screen, Screen::Menu);
  EXPECT_EQ(game.ballCount, 7);
  EXPECT_NE(game.backBuffer, nullptr);
}

// A host that cannot block advances the game itself and does each wait: the
// game asks for the very pauses StartUp sleeps through, in order, and ends up
// where StartUp does; a quit then returns to that host instead of ending it.
TEST(StartUp, DrivenByItsHostWaitsAsTheBlockingOneSleepsAndStopsBackToIt) {
  OneBrickFolder scratch;
  HeadlessReset();
  HeadlessSetExitReturns(true);
  game = GameState{};
  RestartAdvanceGame();
  std::vector<GameWaitKind> waits;
  GameWait wait;
  do {
    wait = AdvanceGame();
    waits.push_back(wait.kind);
    if (wait.kind == GameWaitKind::Sleep) Sleep(wait.milliseconds);
    if (wait.kind == GameWaitKind::Clock) {
      EXPECT_EQ(wait.dueTime - timeGetTime(), 999u);
    }
  } while (wait.kind != GameWaitKind::MessageOrClock && waits.size() < 20);
  using enum GameWaitKind;
  EXPECT_EQ(waits, (std::vector<GameWaitKind>{Sleep, Sleep, Clock, None, Sleep, Sleep, None, MessageOrClock}));
  EXPECT_GE(game.lastFrameTime, 3000u);
  EXPECT_LT(game.lastFrameTime, 3100u);
  EXPECT_EQ(game.screen, Screen::Menu);

  HeadlessPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  wait = AdvanceGame();
  EXPECT_EQ(wait.kind, GameWaitKind::Stopped);
  EXPECT_EQ(wait.exitValue, 0);
  EXPECT_EQ(AdvanceGame().kind, GameWaitKind::Stopped);
  HeadlessReset();
}

// StartFailureIsAFailure: the game itself says nothing (the host has said why)
// and ends with a failure status.
TEST(StartUp, StartFailureIsAFailureWhenNoWindowOrDisplay) {
  OneBrickFolder scratch;
  for (int failing = 0; failing < 2; ++failing) {
    HeadlessReset();
    game = GameState{};
    HeadlessFailWindow(failing == 0);
    HeadlessFailDisplay(failing == 1);
    EXPECT_EQ(GameMain(), kStartUpFailedExit);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
  }
  HeadlessReset();
}

}  // namespace
