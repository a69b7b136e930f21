#include "app/main_loop.h"

#include "core/clock.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/system.h"
#include "platform/shared/random.h"
#include "play/level.h"
#include "play/play_tick.h"
#include "render/display.h"
#include "screens/game_over.h"
#include "screens/help.h"
#include "screens/high_scores.h"
#include "screens/menu.h"
#include "sound/sound.h"

namespace {

constexpr int32_t kStartUpPauseMs = 1000;
constexpr int kShowNormal = 1;

struct EffectFile {
  EffectSlot slot;
  const char* fileName;
};

// Loading order at start-up; slots 8 and 9 are never loaded.
constexpr EffectFile kEffectFiles[] = {
    {EffectSlot{0}, "sounds/1.wav"},         {EffectSlot{1}, "sounds/2.wav"},
    {EffectSlot{2}, "sounds/3.wav"},         {EffectSlot{3}, "sounds/4.wav"},
    {EffectSlot{4}, "sounds/5.wav"},         {EffectSlot{5}, "sounds/6.wav"},
    {EffectSlot{6}, "sounds/7.wav"},         {EffectSlot{7}, "sounds/8.wav"},
    {EffectSlot::PowerUp, "sounds/pwr.wav"}, {EffectSlot::Paddle, "sounds/hit.wav"},
    {EffectSlot::Level, "sounds/lvl.wav"},
};

void RunScreenTick() {
  switch (game.screen) {
    case Screen::Menu: MenuTick(); break;
    case Screen::Play: PlayTick(); break;
    case Screen::Help: HelpTick(); break;
    case Screen::HighScores: HighScoresTick(); break;
    case Screen::GameOver: GameOverTick(); break;
    default: break;  // any other value runs no tick
  }
}

// IdleBetweenFrames: until a message arrives or the clock reaches the reading
// at which an idle pass finds more than the interval gathered, a pass could
// only add time, so the loop sleeps instead of spinning; frames run at the
// readings they would run at in a polling loop.
GameWait IdleUntilNextPass(uint32_t now) {
  uint32_t interval = static_cast<uint32_t>(game.frameIntervalMs);
  if (game.timeAccumulator > interval) return GameWait{};  // the very next idle pass runs a frame
  GameWait wait;
  wait.kind = GameWaitKind::MessageOrClock;
  wait.dueTime = now + (interval + 1 - game.timeAccumulator);
  return wait;
}

// What a blocking caller does for each wait: the very calls an undriven
// start-up and main loop make.
void WaitAsAsked(const GameWait& wait) {
  switch (wait.kind) {
    case GameWaitKind::Sleep: Sleep(wait.milliseconds); break;
    case GameWaitKind::Clock: SleepUntilClock(wait.dueTime); break;
    case GameWaitKind::MessageOrClock: WaitMessageOrClock(wait.dueTime); break;
    case GameWaitKind::None:
    case GameWaitKind::Stopped: break;
  }
}

GameWait SleepFor(uint32_t milliseconds) {
  GameWait wait;
  wait.kind = GameWaitKind::Sleep;
  wait.milliseconds = milliseconds;
  return wait;
}

// Start-up's steps. Each flush is kFlushPasses passes, each followed by its
// pause; the start-up pause sits between the two flushes.
enum StartUpStage : int {
  kFirstFlush = 0,
  kOpen = kFirstFlush + kFlushPasses,
  kPauseEnd,
  kSecondFlush,
  kFinished = kSecondFlush + kFlushPasses,
};

struct Driven {
  bool startedUp = false;
  bool stopped = false;
  StartUpProgress startUp;
};

Driven driven;

GameWait Stopped(int exitValue) {
  driven.stopped = true;
  GameWait wait;
  wait.kind = GameWaitKind::Stopped;
  wait.exitValue = exitValue;
  return wait;
}

}  // namespace

GameWait AdvanceGame() {
  if (driven.stopped) return Stopped(0);
  try {
    GameWait wait;
    if (!driven.startedUp) {
      bool started = false;
      if (AdvanceStartUp(&driven.startUp, &wait, &started)) return wait;
      if (!started) return Stopped(kStartUpFailedExit);
      driven.startedUp = true;
    }
    int exitValue = 0;
    if (!RunMainLoopStep(&exitValue, &wait)) return Stopped(exitValue);
    return wait;
  } catch (const GameStopped& stop) {
    return Stopped(static_cast<int>(stop.exitCode));
  }
}

void RestartAdvanceGame() { driven = Driven{}; }

int GameMain() {
  RestartAdvanceGame();
  while (true) {
    GameWait wait = AdvanceGame();
    if (wait.kind == GameWaitKind::Stopped) return wait.exitValue;
    WaitAsAsked(wait);
  }
}

bool StartUp() {
  StartUpProgress progress;
  GameWait wait;
  bool started = false;
  while (AdvanceStartUp(&progress, &wait, &started)) WaitAsAsked(wait);
  return started;
}

bool AdvanceStartUp(StartUpProgress* progress, GameWait* wait, bool* started) {
  *started = false;
  int& stage = progress->stage;
  if (stage < kOpen || (stage >= kSecondFlush && stage < kFinished)) {
    ReadEveryKeyOnce();
    ++stage;
    *wait = SleepFor(kFlushPassMs);
    return true;
  }
  if (stage == kOpen) {
    DiscardKeyPresses();
    SeedRandom(static_cast<uint32_t>(CalendarTimeSeconds()));
    if (!CreateMainWindow()) return false;
    if (!InitDirectDraw()) return false;
    InitDirectSound();
    LoadImages();
    for (const EffectFile& effect : kEffectFiles) LoadDirectSound(effect.slot, effect.fileName);
    StartLevel();
    // The pause in two steps: the sleep is the caller's, then the clock is polled to the reading.
    progress->pauseStart = timeGetTime();
    stage = kPauseEnd;
    *wait = GameWait{};
    if (kStartUpPauseMs > 0) {
      wait->kind = GameWaitKind::Clock;
      wait->dueTime = progress->pauseStart + static_cast<uint32_t>(kStartUpPauseMs);
    }
    return true;
  }
  if (stage == kPauseEnd) {
    PollClockUntil(progress->pauseStart, kStartUpPauseMs);
    stage = kSecondFlush;
    *wait = GameWait{};
    return true;
  }
  DiscardKeyPresses();
  *started = true;
  return false;
}

bool RunMainLoopPass(int* exitValue) {
  GameWait wait;
  if (!RunMainLoopStep(exitValue, &wait)) return false;
  WaitAsAsked(wait);
  return true;
}

bool RunMainLoopStep(int* exitValue, GameWait* wait) {
  *wait = GameWait{};
  Message message;
  if (PeekMessageA(&message)) {
    // A pass that handles a message neither reads the clock nor runs a frame.
    if (GetMessageA(&message) == 0) {
      *exitValue = static_cast<int>(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
  }

  uint32_t now = timeGetTime();
  if (game.timeAccumulator > static_cast<uint32_t>(game.frameIntervalMs)) {
    // FrameEvery21Ms: not cleared and not reduced by the interval; whatever
    // gathered beyond the interval is dropped, so there is never any catching up.
    game.timeAccumulator = now - game.lastFrameTime;
    if (game.displayActive == 1) RunScreenTick();
    EndInputFrame();
    if (IsLost(game.frontSurface) != DD_OK) game.displayActive = 0;
    if (game.displayActive == 0 && !IsIconic(game.mainWindow)) RestoreSurfaces();
  } else {
    game.timeAccumulator += now - game.lastFrameTime;
  }
  // Taken before the tick ran, so the tick's own time counts toward the next frame.
  game.lastFrameTime = now;
  *wait = IdleUntilNextPass(now);
  return true;
}

int CreateMainWindow() {
  WindowClass windowClass;
  windowClass.className = kWindowTitle;
  windowClass.windowProc = MainWindowProc;
  windowClass.iconName = kIconName;
  RegisterClassA(&windowClass);

  game.mainWindow = CreateWindowExA(kWindowTitle, kWindowTitle, kScreenWidth, kScreenHeight);
  if (game.mainWindow == nullptr) return 0;
  ShowWindow(game.mainWindow, kShowNormal);
  UpdateWindow(game.mainWindow);
  SetFocus(game.mainWindow);
  // Screens that want a pointer draw their own picture of it.
  ShowCursor(false);
  return 1;
}

intptr_t MainWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_DESTROY) {
    ReleaseDevices();
  } else if (message == WM_PAINT) {
    BeginPaint(window);
    EndPaint(window);
  } else if (message == WM_KEYDOWN && game.nameEntryActive > 0) {
    // F1AndEscapeBelongToNameEntry: while a name is typed, F1 and Escape are
    // name-entry keys like any other.
    TranslateKey(static_cast<int32_t>(wParam));
  } else if (message == WM_KEYDOWN && wParam == VK_F1 && game.screen == Screen::Play) {
    game.level = 1;
    game.screen = Screen::Menu;
    StartLevel();
  } else if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    ReleaseDevices();
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
