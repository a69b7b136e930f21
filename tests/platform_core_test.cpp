// What the platform calls promise (docs/platform.md), proven on the platform
// core through the headless host: raw events go in as a real host reports
// them (TakeKeyDown and the others, at the host's next poll), and the test
// reads what the game would.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/shared/surface.h"
#include "tests/headless_window.h"

namespace {

std::vector<Message> dispatched;
bool shiftDuringDispatch = false;

intptr_t RecordingProc(Window*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  dispatched.push_back(Message{nullptr, message, wParam, lParam});
  shiftDuringDispatch = (GetAsyncKeyState(VK_SHIFT) & kKeyDownBit) != 0;
  return 0;
}

bool IsDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & kKeyDownBit) != 0; }

class PlatformCore : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    dispatched.clear();
    window_ = OpenHeadlessWindow("core test", RecordingProc);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { HeadlessReset(); }

  void DispatchAll() { DispatchAllMessages(); }
  std::vector<uint32_t> QueuedKinds() {
    std::vector<uint32_t> kinds;
    Message message;
    while (PeekMessageA(&message)) {
      GetMessageA(&message);
      kinds.push_back(message.message);
    }
    return kinds;
  }

  Window* window_ = nullptr;
};

TEST_F(PlatformCore, ShortTapCountsForTheNextTwoFramesOnly) {
  struct Case {
    const char* name;
    int framesHeld;                      // frames that end between the key's down and up
    std::vector<bool> downAfterRelease;  // read after each further frame's end, starting before the first
  };
  const Case cases[] = {
      {"tap within a frame", 0, {true, true, false}},
      {"tap across one frame", 1, {true, false}},
      {"held for two frames", 2, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPendEvent([] { TakeKeyDown(VK_SPACE, false, false, false); });
    DispatchAll();
    for (int frame = 0; frame < c.framesHeld; ++frame) EndInputFrame();
    HeadlessPendEvent([] { TakeKeyUp(VK_SPACE); });
    DispatchAll();
    for (size_t i = 0; i < c.downAfterRelease.size(); ++i) {
      EXPECT_EQ(IsDown(VK_SPACE), c.downAfterRelease[i]) << "after " << i << " further frames";
      EndInputFrame();
    }
  }
  // The left button follows the same rule; a second Shift keeps Shift down.
  HeadlessPendEvent([] {
    TakeButton(true);
    TakeButton(false);
    TakeKeyDown(VK_SHIFT, true, false, false);
    TakeKeyDown(VK_SHIFT, true, false, false);
  });
  DispatchAll();
  EndInputFrame();
  EndInputFrame();
  HeadlessPendEvent([] { TakeKeyUp(VK_SHIFT); });
  DispatchAll();
  EXPECT_FALSE(IsDown(VK_LBUTTON));
  EXPECT_TRUE(IsDown(VK_SHIFT));
  HeadlessPendEvent([] { TakeKeyUp(VK_SHIFT); });
  DispatchAll();
  EXPECT_FALSE(IsDown(VK_SHIFT));
}

TEST_F(PlatformCore, ShiftAsTypedHoldsWhileItsKeyDownIsHandled) {
  // Shift goes down with P and up before P's message is handled; L follows alone.
  HeadlessPendEvent([] {
    TakeKeyDown(VK_SHIFT, true, false, false);
    TakeKeyDown('P', true, false, false);
    TakeKeyUp(VK_SHIFT);
    TakeKeyDown('L', false, false, false);
  });
  std::vector<bool> shifted;
  Message message;
  while (PeekMessageA(&message)) {
    GetMessageA(&message);
    DispatchMessageA(&message);
    shifted.push_back(shiftDuringDispatch);
  }
  ASSERT_EQ(dispatched.size(), 3u);
  EXPECT_EQ(dispatched[1].wParam, static_cast<uintptr_t>('P'));
  EXPECT_EQ(shifted, (std::vector<bool>{true, true, false}));
  // Outside a key-down, Shift reads as it is: still held, as a tap is.
  EXPECT_TRUE(IsDown(VK_SHIFT));
}

TEST_F(PlatformCore, StartUpKeysNeverActNorRepeat) {
  HeadlessPendEvent([] { TakeKeyDown(VK_LEFT, false, false, false); });
  Message message;
  PeekMessageA(&message);  // the press is taken, its message waits
  // Pressed while start-up sleeps: still with the host when the discard comes.
  HeadlessPendEvent([] { TakeKeyDown('N', false, false, false); });
  DiscardKeyPresses();
  EXPECT_TRUE(QueuedKinds().empty());
  EXPECT_FALSE(IsDown(VK_LEFT));
  EXPECT_FALSE(IsDown('N'));
  // The held key's repeats stay silent, its release finds nothing held; a new press acts.
  HeadlessPendEvent([] {
    TakeKeyDown(VK_LEFT, false, false, true);
    TakeKeyUp(VK_LEFT);
  });
  EXPECT_TRUE(QueuedKinds().empty());
  EXPECT_FALSE(IsDown(VK_LEFT));
  HeadlessPendEvent([] { TakeKeyDown(VK_LEFT, false, false, false); });
  EXPECT_EQ(QueuedKinds(), std::vector<uint32_t>{WM_KEYDOWN});
  EXPECT_TRUE(IsDown(VK_LEFT));

  // Before the window exists there is nothing to forget.
  HeadlessReset();
  HeadlessSetKey('Z', true);
  DiscardKeyPresses();
  EXPECT_TRUE(IsDown('Z'));
}

TEST_F(PlatformCore, AltEnterWindowBelongsToTheWindowAlone) {
  HeadlessPendEvent([] {
    TakeKeyDown(VK_RETURN, false, true, false);
    TakeKeyDown(VK_RETURN, false, true, true);
    TakeKeyUp(VK_RETURN);
  });
  EXPECT_TRUE(QueuedKinds().empty());
  EXPECT_EQ(HeadlessWindowModeSwitches(), 1u);
  EXPECT_FALSE(IsDown(VK_RETURN));
}

TEST_F(PlatformCore, PointerMapsFromTheWindowToTheFramePixelShownThere) {
  // 1920 x 1080: the frame at twice its size, 1280 x 960, at (320, 60).
  HeadlessSetWindowSize(1920, 1080);
  struct Case {
    int windowX, windowY;
    Point frame;
  };
  const Case cases[] = {
      {320, 60, {0, 0}},        {321, 61, {0, 0}},  {322, 62, {1, 1}},
      {1599, 1019, {639, 479}}, {0, 500, {0, 220}}, {1919, 500, {639, 220}},  // the borders read as the nearest pixel
  };
  for (const Case& c : cases) {
    HeadlessPendEvent([c] { TakePointerMotion(c.windowX, c.windowY); });
    HostPollEvents();
    Point point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, c.frame.x) << c.windowX;
    EXPECT_EQ(point.y, c.frame.y) << c.windowY;
  }
  // A warp is clamped to the frame, lands on the pixel's centre and reads back as it.
  SetCursorPos(700, -5);
  ASSERT_EQ(HeadlessWarps().size(), 1u);
  EXPECT_EQ(HeadlessWarps()[0].x, 320 + 639 * 2 + 1);
  EXPECT_EQ(HeadlessWarps()[0].y, 60 + 1);
  Point point;
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 639);
  EXPECT_EQ(point.y, 0);
}

TEST_F(PlatformCore, MotionsFromBeforeAWarpAreNotThePlayers) {
  HeadlessSetWindowSize(kScreenWidth, kScreenHeight);
  SetCursorPos(100, 100);
  // Stale motions are skipped until the warp's own arrives; then motions count again.
  HeadlessPendEvent([] {
    TakePointerMotion(10, 10);
    TakePointerMotion(100, 100);
    TakePointerMotion(20, 30);
  });
  HostPollEvents();
  Point point;
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 30);
  // A warp whose own motion never comes holds the pointer for a few motions only.
  SetCursorPos(300, 200);
  HeadlessPendEvent([] {
    for (int i = 0; i < 9; ++i) TakePointerMotion(50 + i, 60);
  });
  HostPollEvents();
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 58);
  EXPECT_EQ(point.y, 60);
}

TEST_F(PlatformCore, DisplayLostWhileAwayUntilTheWindowIsBack) {
  DirectDraw* directDraw = nullptr;
  ASSERT_EQ(DirectDrawCreate(&directDraw), DD_OK);
  Surface* surface = CreatePlainSurface(directDraw, 8, 8);
  ASSERT_NE(surface, nullptr);
  struct Case {
    WindowEvent away, back;
  };
  for (Case c : {Case{WindowEvent::Hidden, WindowEvent::Shown}, Case{WindowEvent::FocusLost, WindowEvent::FocusGained},
                 Case{WindowEvent::FocusLost, WindowEvent::Shown}}) {
    Restore(surface);
    HeadlessPendEvent([c] { TakeWindowEvent(c.away); });
    HostPollEvents();
    EXPECT_EQ(IsLost(surface), DDERR_SURFACELOST);
    EXPECT_TRUE(IsIconic(window_));
    HeadlessPendEvent([c] { TakeWindowEvent(c.back); });
    HostPollEvents();
    EXPECT_FALSE(IsIconic(window_));
  }
  // Hidden and switched away: the keyboard's return alone does not bring it back.
  HeadlessPendEvent([] {
    TakeWindowEvent(WindowEvent::Hidden);
    TakeWindowEvent(WindowEvent::FocusLost);
    TakeWindowEvent(WindowEvent::FocusGained);
  });
  HostPollEvents();
  EXPECT_TRUE(IsIconic(window_));
  Release(surface);
  Release(directDraw);
}

TEST_F(PlatformCore, MessageQueueKeepsOrderAndDropsWhenFull) {
  HeadlessPendEvent([] {
    TakeWindowEvent(WindowEvent::Exposed);
    TakeKeyDown('A', false, false, false);
    TakeWindowEvent(WindowEvent::CloseAsked);
  });
  EXPECT_EQ(QueuedKinds(), (std::vector<uint32_t>{WM_PAINT, WM_KEYDOWN, WM_DESTROY}));
  Message message;
  EXPECT_EQ(GetMessageA(&message), 1);  // an empty queue gives a WM_NULL
  EXPECT_EQ(message.message, static_cast<uint32_t>(WM_NULL));

  size_t posted = 0;
  while (HeadlessQueuedMessages() == posted) {
    HeadlessPostMessage(WM_PAINT, posted, 0);
    ++posted;
  }
  const size_t room = HeadlessQueuedMessages();
  EXPECT_GE(room, 256u);
  HeadlessPostMessage(WM_QUIT, 7, 0);
  EXPECT_EQ(HeadlessQueuedMessages(), room);
  ASSERT_TRUE(PeekMessageA(&message));
  GetMessageA(&message);
  EXPECT_EQ(message.wParam, 0u);  // the first stays first
}

}  // namespace
