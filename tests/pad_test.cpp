// The gamepad: what a host reports of its pads (TakePadState) reaches the game
// as the keys, pointer and key presses it already reads, on the platform core
// through the headless host; then a whole round played with the pad alone.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32_pad_map.h"
#include "screens_fixture.h"
#include "tests/headless_window.h"

namespace {

bool IsDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & kKeyDownBit) != 0; }

constexpr uint32_t Bit(PadButton button) { return uint32_t{1} << button; }

PadState Pad(uint32_t buttons, float stickX = 0, float stickY = 0) {
  PadState state;
  state.buttons = buttons;
  state.stickX = stickX;
  state.stickY = stickY;
  return state;
}

// The host reports the pad at its next poll, which the peek makes.
void Report(const PadState& state) {
  HeadlessPendEvent([state] { TakePadState(state); });
  Message message;
  PeekMessageA(&message);
}

// Key-down messages queued so far, as (virtual key, typed with Shift).
std::vector<std::pair<int, bool>> TakeTyped() {
  std::vector<std::pair<int, bool>> typed;
  Message message;
  while (PeekMessageA(&message)) {
    GetMessageA(&message);
    if (message.message == WM_KEYDOWN)
      typed.emplace_back(static_cast<int>(message.wParam), (message.lParam & (intptr_t{1} << 16)) != 0);
  }
  return typed;
}

intptr_t IgnoringProc(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

class PadCore : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_NE(OpenHeadlessWindow("pad test", IgnoringProc), nullptr);
  }
  void TearDown() override { HeadlessReset(); }
};

TEST_F(PadCore, ButtonsAndStickHoldTheKeysOfTheirMeaning) {
  struct Case {
    const char* name;
    PadState pad;
    std::vector<int> down;  // of VK_LEFT, VK_RIGHT, N, H, S
  };
  const Case cases[] = {
      {"d-pad left", Pad(Bit(kPadLeft)), {VK_LEFT}},
      {"d-pad right", Pad(Bit(kPadRight)), {VK_RIGHT}},
      {"stick left", Pad(0, -0.9f), {VK_LEFT}},
      {"stick right", Pad(0, 0.5f), {VK_RIGHT}},
      {"stick within the dead zone", Pad(0, -0.3f, 0.3f), {}},
      {"stick and d-pad the same way", Pad(Bit(kPadLeft), -1.0f), {VK_LEFT}},
      {"A", Pad(Bit(kPadA)), {'N'}},
      {"X", Pad(Bit(kPadX)), {'H'}},
      {"Y", Pad(Bit(kPadY)), {'S'}},
      {"shoulder buttons", Pad(0x30), {}},
  };
  const int watched[] = {VK_LEFT, VK_RIGHT, 'N', 'H', 'S'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report(c.pad);
    for (int key : watched) {
      bool expected = std::find(c.down.begin(), c.down.end(), key) != c.down.end();
      EXPECT_EQ(IsDown(key), expected) << "key " << key;
    }
    // Held keys are never typed: a d-pad at name entry types nothing.
    EXPECT_TRUE(TakeTyped().empty());
    Report(Pad(0));
    // Let go after a frame has passed, as the keyboard's short tap would.
    EndInputFrame();
    EndInputFrame();
    for (int key : watched) EXPECT_FALSE(IsDown(key)) << "key " << key;
    TakeTyped();  // A's continue
    EndInputFrame();
    EndInputFrame();
  }
}

TEST_F(PadCore, PadButtonsMeanOneThingLettingGoOfAClicksThePromptAfterNIsUp) {
  Report(Pad(Bit(kPadA)));
  EndInputFrame();
  EndInputFrame();
  EXPECT_TRUE(IsDown('N'));
  EXPECT_FALSE(IsDown(VK_SPACE));
  Report(Pad(0));
  EXPECT_FALSE(IsDown('N'));
  Point point;
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 288);
  EXPECT_EQ(point.y, 405);
  // A tap: Space and the button read down for the next two frames only.
  for (bool expected : {true, true, false}) {
    EXPECT_EQ(IsDown(VK_SPACE), expected);
    EXPECT_EQ(IsDown(VK_LBUTTON), expected);
    EndInputFrame();
  }
  EXPECT_TRUE(TakeTyped().empty());
}

TEST_F(PadCore, ButtonsThatTypeQueueTheirKeyPresses) {
  using Typed = std::vector<std::pair<int, bool>>;
  struct Case {
    const char* name;
    std::vector<PadState> reports;
    Typed typed;
  };
  const PadState none = Pad(0);
  const PadState up = Pad(Bit(kPadUp));
  const PadState down = Pad(Bit(kPadDown));
  const Case cases[] = {
      {"Start ends a name, then leaves play", {Pad(Bit(kPadStart)), none}, {{VK_RETURN, false}, {VK_F1, false}}},
      {"Back is Escape", {Pad(Bit(kPadBack)), none}, {{VK_ESCAPE, false}}},
      {"B erases", {Pad(Bit(kPadB)), none}, {{VK_BACK, false}}},
      {"up picks A, then changes it to B", {up, none, up, none}, {{'A', true}, {VK_BACK, false}, {'B', true}}},
      {"down picks Z, then Y", {down, none, down, none}, {{'Z', true}, {VK_BACK, false}, {'Y', true}}},
      {"stick up and down pick too", {Pad(0, 0, -0.8f), Pad(0, 0, 0.8f)}, {{'A', true}, {VK_BACK, false}, {'Z', true}}},
      {"right moves on to the next letter",
       {up, none, Pad(Bit(kPadRight)), none, up, none},
       {{'A', true}, {'A', true}}},
      {"B moves on too", {down, none, Pad(Bit(kPadB)), none, down, none}, {{'Z', true}, {VK_BACK, false}, {'Z', true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetPlatformState();
    ASSERT_NE(CreateWindowExA("pad test", "pad test", kScreenWidth, kScreenHeight), nullptr);
    for (const PadState& report : c.reports) Report(report);
    EXPECT_EQ(TakeTyped(), c.typed);
  }
}

TEST_F(PadCore, AHeldLetterPicksOnAfterADelay) {
  HeadlessSetClockStep(0);
  HeadlessSetClock(1000);
  Report(Pad(Bit(kPadUp)));
  HeadlessAdvanceClock(399);
  Report(Pad(Bit(kPadUp)));
  EXPECT_EQ(TakeTyped().size(), 1u);
  HeadlessAdvanceClock(1);
  Report(Pad(Bit(kPadUp)));
  HeadlessAdvanceClock(150);
  Report(Pad(Bit(kPadUp)));
  using Typed = std::vector<std::pair<int, bool>>;
  EXPECT_EQ(TakeTyped(), (Typed{{VK_BACK, false}, {'B', true}, {VK_BACK, false}, {'C', true}}));
}

TEST_F(PadCore, ButtonsHeldThroughStartUpNeverAct) {
  Report(Pad(Bit(kPadA) | Bit(kPadLeft) | Bit(kPadUp)));
  DiscardKeyPresses();
  EXPECT_TRUE(TakeTyped().empty());
  EXPECT_FALSE(IsDown('N'));
  EXPECT_FALSE(IsDown(VK_LEFT));
  // Held on, nothing repeats; let go, nothing clicks.
  HeadlessAdvanceClock(1000);
  Report(Pad(Bit(kPadA) | Bit(kPadLeft) | Bit(kPadUp)));
  Report(Pad(0));
  EXPECT_TRUE(TakeTyped().empty());
  EXPECT_FALSE(IsDown(VK_SPACE));
  EXPECT_FALSE(IsDown(VK_LBUTTON));
  EXPECT_TRUE(HeadlessWarps().empty());
  // Pressed again, they act.
  Report(Pad(Bit(kPadLeft)));
  EXPECT_TRUE(IsDown(VK_LEFT));
}

TEST(PadMerge, EitherPadsButtonsAndTheFurtherStick) {
  PadState merged = MergePads(Pad(Bit(kPadA), 0.2f, -0.9f), Pad(Bit(kPadStart), -0.6f, 0.1f));
  EXPECT_EQ(merged.buttons, Bit(kPadA) | Bit(kPadStart));
  EXPECT_FLOAT_EQ(merged.stickX, -0.6f);
  EXPECT_FLOAT_EQ(merged.stickY, -0.9f);
}

// What Windows' joystick calls read of a pad, as the standard layout's buttons.
TEST(PadOfJoystick, DriverButtonsAndTheHatAsTheStandardPad) {
  struct Case {
    const char* name;
    uint32_t driverButtons;
    uint32_t hat;
    uint32_t buttons;
  };
  const Case cases[] = {
      {"nothing held, the hat at rest", 0, 0xFFFF, 0},
      {"1 to 4 are A, B, X, Y", 0xF, 0xFFFF, Bit(kPadA) | Bit(kPadB) | Bit(kPadX) | Bit(kPadY)},
      {"7 and 8 are Back and Start; 5, 6, 9 and on mean nothing", 0x1F0 | 0xFFFF0000u, 0xFFFF,
       Bit(kPadBack) | Bit(kPadStart)},
      {"the hat up", 0, 0, Bit(kPadUp)},
      {"the hat right", 0, 9000, Bit(kPadRight)},
      {"the hat down and left", 0, 22500, Bit(kPadDown) | Bit(kPadLeft)},
      {"the hat left", 0, 27000, Bit(kPadLeft)},
      {"the hat up and left", 0, 31500, Bit(kPadUp) | Bit(kPadLeft)},
      {"a hat reading past a whole turn", 0, 36000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Win32JoystickReading reading;
    reading.buttons = c.driverButtons;
    reading.hat = c.hat;
    reading.x = -0.75f;
    reading.y = 0.5f;
    const PadState pad = PadOfJoystick(reading);
    EXPECT_EQ(pad.buttons, c.buttons);
    EXPECT_FLOAT_EQ(pad.stickX, -0.75f);
    EXPECT_FLOAT_EQ(pad.stickY, 0.5f);
  }
}

}  // namespace

namespace screens_test {
namespace {

using PadRound = ScreensTest;

// Idle passes on a clock that moves 21 ms each, until n more frames have been
// shown, the host reporting the pad as `state` at every poll.
void RunFramesHolding(const PadState& state, int n) {
  uint64_t target = HeadlessFramesPresented() + static_cast<uint64_t>(n);
  for (int guard = 0; HeadlessFramesPresented() < target; ++guard) {
    ASSERT_LT(guard, 100 * n + 100) << "no frame shown";
    HeadlessPendEvent([state] { TakePadState(state); });
    HeadlessAdvanceClock(21);
    int exitValue = 0;
    ASSERT_TRUE(RunMainLoopPass(&exitValue));
  }
}

// A press of a few frames, then a few frames let go.
void PressButton(PadButton button) {
  RunFramesHolding(Pad(Bit(button)), 4);
  RunFramesHolding(Pad(0), 4);
}

// Presses each button in turn; after each the game shows the screen given.
void PressThrough(std::initializer_list<std::pair<PadButton, Screen>> steps) {
  for (const auto& [button, screen] : steps) {
    PressButton(button);
    EXPECT_EQ(game.screen, screen) << "after button " << button;
  }
}

TEST_F(PadRound, AWholeGameWithThePadAlone) {
  std::string map;
  for (int i = 0; i < 200; ++i) map += (i % 3 == 0 ? "1 " : "0 ");
  WriteFile(MapsFile("1.map"), map);
  std::string table;
  for (int i = 0; i < 10; ++i) table += "P" + std::to_string(i) + " " + std::to_string(10000 - 1000 * i) + "\n";
  WriteFile(MapsFile("scores.file"), table);

  ReleaseDisplay();
  HeadlessReset();
  game = GameState{};
  ASSERT_TRUE(StartUp());
  HeadlessSetPointer(600, 40);
  RunFramesHolding(Pad(0), 2);
  ASSERT_EQ(game.screen, Screen::Menu);

  // X shows the help, A goes back without starting a game; Y the table, A back.
  PressThrough({{kPadX, Screen::Help}, {kPadA, Screen::Menu}, {kPadY, Screen::HighScores}, {kPadA, Screen::Menu}});

  // A starts the game on its press; the paddle goes where the pad sends it.
  RunFramesHolding(Pad(Bit(kPadA)), 2);
  EXPECT_EQ(game.screen, Screen::Play);
  RunFramesHolding(Pad(0), 1);
  const int centred = game.paddleX;
  RunFramesHolding(Pad(Bit(kPadLeft)), 3);
  EXPECT_EQ(game.paddleX, centred - 24);
  RunFramesHolding(Pad(0, 1.0f), 2);
  EXPECT_EQ(game.paddleX, centred - 8);

  // Start leaves play for the menu; A goes on with the game.
  PressThrough({{kPadStart, Screen::Menu}, {kPadA, Screen::Play}});

  game.lives = 0;
  game.score = 7654;
  for (int slot = 0; slot < kMaxBalls; ++slot) game.balls.active[slot] = 0;
  RunFramesHolding(Pad(0), 3);
  ASSERT_EQ(game.screen, Screen::GameOver);
  EXPECT_EQ(game.highScoreRank, 4);
  EXPECT_EQ(game.nameEntryActive, 1);

  // Z by going down once, then A, B, stepped on with right; a d-pad that types nothing.
  PressButton(kPadDown);
  PressButton(kPadRight);
  for (int i = 0; i < 2; ++i) PressButton(kPadUp);
  PressButton(kPadLeft);
  EXPECT_EQ(std::string(game.nameBuffer, 2), "ZB");
  PressButton(kPadStart);
  EXPECT_EQ(game.nameEntryState, NameEntryState::Saved);
  EXPECT_EQ(game.screen, Screen::GameOver);
  EXPECT_NE(ReadFile(MapsFile("scores.file")).find("P2 8000\r\nZB 7654\r\nP3 7000"), std::string::npos);

  PressThrough({{kPadA, Screen::Menu}, {kPadY, Screen::HighScores}, {kPadA, Screen::Menu}});

  // Back quits, as Escape does.
  HeadlessPendEvent([] { TakePadState(Pad(Bit(kPadBack))); });
  HeadlessAdvanceClock(21);
  int exitValue = 0;
  bool running = true;
  try {
    running = RunMainLoopPass(&exitValue);
    if (running) running = RunMainLoopPass(&exitValue);
  } catch (const HeadlessExit&) {
    running = false;
  }
  EXPECT_FALSE(running);
}

}  // namespace
}  // namespace screens_test
