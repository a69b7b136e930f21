// The table of host cases on the headless host: each row posed as a real host
// reports the system's events (the Take* calls, at the host's next poll), and
// read back as the game reads it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/shared/surface.h"
#include "tests/headless_window.h"
#include "tests/host_cases.h"

namespace {

bool shiftDuringDispatch = false;

intptr_t NotingProc(Window*, uint32_t message, uintptr_t, intptr_t) {
  if (message == WM_KEYDOWN) shiftDuringDispatch = (GetAsyncKeyState(VK_SHIFT) & kKeyDownBit) != 0;
  return 0;
}

bool IsDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & kKeyDownBit) != 0; }

// USB HID usages of the keys the rows press.
constexpr int kUsageA = 0x04, kUsageM = 0x10, kUsageQ = 0x14, kUsageDigit1 = 0x1E, kUsageSemicolon = 0x33;
constexpr int kUsageLeft = 0x50;

class HeadlessHostCases : public ::testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override {
    HeadlessReset();
    window_ = OpenHeadlessWindow("host cases", NotingProc);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    ReleaseAllSurfaces();
    HeadlessReset();
  }

  void DispatchAll() { DispatchAllMessages(); }
  static Point PointerAfterMotion(int windowX, int windowY) {
    HeadlessPendEvent([=] { TakePointerMotion(windowX, windowY); });
    HostPollEvents();
    Point point;
    GetCursorPos(&point);
    return point;
  }

 public:
  // The posings of the rows.
  void KeyboardLostReleasesKeys() {
    // Lost as Windows says it (the focus alone) and as the window events say it.
    for (auto lose : {+[] { TakeKeyboardLost(); }, +[] { TakeWindowEvent(WindowEvent::FocusLost); },
                      +[] { TakeWindowEvent(WindowEvent::Hidden); }}) {
      HeadlessPendEvent([] {
        TakeKeyDownAt(kUsageLeft, 0, false, false, false);
        TakeButton(true);
        TakeKeyDown(VK_SPACE, false, false, false);
        TakeKeyUp(VK_SPACE);  // a tap still held for the polls
      });
      DispatchAll();
      ASSERT_TRUE(IsDown(VK_LEFT) && IsDown(VK_LBUTTON) && IsDown(VK_SPACE));
      HeadlessPendEvent(lose);
      DispatchAll();
      EXPECT_FALSE(IsDown(VK_LEFT));
      EXPECT_FALSE(IsDown(VK_LBUTTON));
      EXPECT_FALSE(IsDown(VK_SPACE));
      // Back: the key-up the other window had finds nothing held; a new press acts.
      HeadlessPendEvent([] {
        TakeWindowEvent(WindowEvent::Shown);
        TakeKeyUpAt(kUsageLeft);
        TakeButton(false);
      });
      DispatchAll();
      EndInputFrame();
      EndInputFrame();
      EXPECT_FALSE(IsDown(VK_LEFT));
      HeadlessPendEvent([] { TakeKeyDownAt(kUsageLeft, 0, false, false, false); });
      DispatchAll();
      EXPECT_TRUE(IsDown(VK_LEFT));
      HeadlessPendEvent([] { TakeKeyUpAt(kUsageLeft); });
      DispatchAll();
      EndInputFrame();
      EndInputFrame();
    }
  }

  void ShortTapCounts() {
    HeadlessPendEvent([] {
      TakeKeyDownAt(kUsageQ, 'q', false, false, false);
      TakeKeyUpAt(kUsageQ);
    });
    DispatchAll();
    std::vector<bool> down;
    for (int frame = 0; frame < 3; ++frame) {
      down.push_back(IsDown('Q'));
      EndInputFrame();
    }
    EXPECT_EQ(down, (std::vector<bool>{true, true, false}));
  }

  void ShiftAsTyped() {
    HeadlessPendEvent([] {
      TakeKeyDown(VK_SHIFT, true, false, false);
      TakeKeyDownAt(kUsageA, 'A', true, false, false);
      TakeKeyUp(VK_SHIFT);
    });
    Message message;
    std::vector<bool> shifted;
    while (PeekMessageA(&message)) {
      GetMessageA(&message);
      DispatchMessageA(&message);
      shifted.push_back(shiftDuringDispatch);
    }
    EXPECT_EQ(shifted, (std::vector<bool>{true, true}));
  }

  void KeysByTheirLabels() {
    struct Case {
      const char* key;
      int usage;
      uint32_t label;
      int virtualKey;
    };
    const Case cases[] = {
        {"French A, at the US Q", kUsageQ, 'a', 'A'},
        {"French Q, at the US A", kUsageA, 'q', 'Q'},
        {"French Q with Shift", kUsageA, 'Q', 'Q'},
        {"French M, at the US semicolon", kUsageSemicolon, 'm', 'M'},
        {"French comma, at the US M", kUsageM, ',', VK_OEM_COMMA},
        {"French 1 key, labelled &", kUsageDigit1, '&', '1'},
        {"a letter of another alphabet stays the US letter", kUsageQ, 0x439, 'Q'},
        {"no label known", kUsageQ, 0, 'Q'},
        {"Left", kUsageLeft, 0, VK_LEFT},
        {"a key the game has no use for", 0x39, 0, 0},  // Caps Lock
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOfKey(c.usage, c.label), c.virtualKey) << c.key;
    struct Code {
      const char* code;
      int usage;
    };
    for (Code c : {Code{"KeyQ", kUsageQ}, Code{"KeyA", kUsageA}, Code{"Digit1", kUsageDigit1}, Code{"Digit0", 0x27},
                   Code{"Numpad0", 0x62}, Code{"F12", 0x45}, Code{"ArrowLeft", kUsageLeft},
                   Code{"Semicolon", kUsageSemicolon}, Code{"KeyQQ", 0}, Code{"F13", 0}, Code{"CapsLock", 0}})
      EXPECT_EQ(KeyUsageOfCode(c.code), c.usage) << c.code;
    // The release lifts what the press gave, even if the layout changed meanwhile.
    HeadlessPendEvent([] { TakeKeyDownAt(kUsageQ, 'a', false, false, false); });
    DispatchAll();
    EXPECT_TRUE(IsDown('A'));
    EXPECT_FALSE(IsDown('Q'));
    EndInputFrame();
    EndInputFrame();
    HeadlessPendEvent([] { TakeKeyUpAt(kUsageQ); });
    DispatchAll();
    EXPECT_FALSE(IsDown('A'));
  }

  void PointerOnThePicture() {
    // A 1024 x 768 screen whose exclusive mode keeps the desktop's: the frame
    // is drawn unscaled at the corner, and the pointer goes by that.
    HeadlessSetWindowSize(1024, 768);
    TakeFrameShownAt(FrameViewport{0, 0, kScreenWidth, kScreenHeight});
    for (int pass = 0; pass < 2; ++pass) {
      Point point = PointerAfterMotion(200, 140);
      EXPECT_EQ(point.x, 200);
      EXPECT_EQ(point.y, 140);
      point = PointerAfterMotion(1000, 700);
      EXPECT_EQ(point.x, kScreenWidth - 1);
      EXPECT_EQ(point.y, kScreenHeight - 1);
      // Switched away and back, the mapping is as it was.
      HeadlessPendEvent([] {
        TakeWindowEvent(WindowEvent::FocusLost);
        TakeWindowEvent(WindowEvent::FocusGained);
      });
      HostPollEvents();
    }
    // An ordinary window showing the frame twice over, with borders.
    HeadlessSetWindowSize(1920, 1080);
    TakeFrameShownAt(FrameViewportIn(1920, 1080));
    Point point = PointerAfterMotion(322, 62);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 1);
    SetCursorPos(100, 50);
    ASSERT_FALSE(HeadlessWarps().empty());
    EXPECT_EQ(HeadlessWarps().back().x, 320 + 2 * 100 + 1);
    EXPECT_EQ(HeadlessWarps().back().y, 60 + 2 * 50 + 1);
  }

  void BoxHoldsPlay() {
    // A box returns only once dismissed (here at once); what was queued before stays.
    PostWindowMessage(WM_PAINT, 0, 0);
    EXPECT_EQ(MessageBoxA(window_, "text", "Error", MB_OK), IDOK);
    EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{"Error: text"});
    EXPECT_EQ(HeadlessQueuedMessages(), 1u);
  }

  void AwayPausesPlay() {
    DirectDraw* directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(&directDraw), DD_OK);
    Surface* before = CreatePlainSurface(directDraw, 8, 8);
    HeadlessPendEvent([] { TakeWindowEvent(WindowEvent::Hidden); });
    DispatchAll();
    // A page opened behind another tab makes its surfaces while already hidden.
    Surface* after = CreatePlainSurface(directDraw, 8, 8);
    DispatchAll();
    EXPECT_EQ(IsLost(before), DDERR_SURFACELOST);
    EXPECT_EQ(IsLost(after), DDERR_SURFACELOST);
    EXPECT_TRUE(IsIconic(window_));
    HeadlessPendEvent([] { TakeWindowEvent(WindowEvent::Shown); });
    DispatchAll();
    EXPECT_FALSE(IsIconic(window_));
    Restore(after);
    DispatchAll();
    EXPECT_EQ(IsLost(after), DD_OK);
  }

  void QuitValueIsExitStatus() {
    try {
      ExitProcess(3);
      ADD_FAILURE() << "ExitProcess returned";
    } catch (const HeadlessExit& exit) {
      EXPECT_EQ(exit.exitCode, 3u);
    }
    HeadlessSetExitReturns(true);
    try {
      ExitProcess(0);
      ADD_FAILURE() << "ExitProcess returned";
    } catch (const GameStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, 0u);
    }
  }

  void FrameShownIsTheCoresFrame() {
    DirectDraw* directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(&directDraw), DD_OK);
    ASSERT_EQ(SetCooperativeLevel(directDraw, window_, 0), DD_OK);
    ASSERT_EQ(SetDisplayMode(directDraw, kScreenWidth, kScreenHeight, kScreenBitsPerPixel), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.backBufferCount = 1;
    Surface* primary = nullptr;
    ASSERT_EQ(CreateSurface(directDraw, &desc, &primary), DD_OK);
    Surface* frame = CreatePlainSurface(directDraw, kScreenWidth, kScreenHeight);
    for (size_t i = 0; i < frame->pixels.size(); ++i) frame->pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    MarkSurfaceWritten(frame);
    ASSERT_EQ(BltFast(primary, 0, 0, frame, nullptr, 0), DD_OK);
    EXPECT_EQ(HeadlessLastFrame(), frame->pixels);
  }

  void AltEnterThereAndBack() {
    for (int press = 0; press < 2; ++press) {
      HeadlessPendEvent([] {
        TakeKeyDownAt(0x28, '\r', false, true, false);
        TakeKeyUpAt(0x28);
      });
      DispatchAll();
    }
    EXPECT_EQ(HeadlessWindowModeSwitches(), 2u);
    EXPECT_EQ(HeadlessQueuedMessages(), 0u);
    EXPECT_FALSE(IsDown(VK_RETURN));
  }

 protected:
  Window* window_ = nullptr;
};

TEST_P(HeadlessHostCases, Holds) {
  using F = HeadlessHostCases;
  PoseHostCase<F>(this, GetParam(),
                  {
                      {"KeyboardLostReleasesKeys", &F::KeyboardLostReleasesKeys},
                      {"ShortTapCounts", &F::ShortTapCounts},
                      {"ShiftAsTyped", &F::ShiftAsTyped},
                      {"KeysByTheirLabels", &F::KeysByTheirLabels},
                      {"PointerOnThePicture", &F::PointerOnThePicture},
                      {"BoxHoldsPlay", &F::BoxHoldsPlay},
                      {"AwayPausesPlay", &F::AwayPausesPlay},
                      {"QuitValueIsExitStatus", &F::QuitValueIsExitStatus},
                      {"FrameShownIsTheCoresFrame", &F::FrameShownIsTheCoresFrame},
                      {"AltEnterThereAndBack", &F::AltEnterThereAndBack},
                  },
                  {
                      {"UnableToSaveIsTold",
                       "the table's rewrite and its box are the game's own, the same on every host with files; the "
                       "game-over suite fails each way of saving (GameOver.UnableToSaveIsTold*)"},
                  });
}

INSTANTIATE_TEST_SUITE_P(Table, HeadlessHostCases, ::testing::ValuesIn(HostCases()), HostCaseName);

}  // namespace
