/*
 * Plays the game unattended, feeding its main loop seeded random input and testing the global game
 * record after each newly presented frame. RunSoak runs one loop pass at a time and calls
 * CheckInvariants when the presented-frame count has moved. A quit arrives as a HeadlessExit
 * exception and leads to a fresh start within the same run. The run ends at the requested frame
 * count or at the first broken rule.
 */
#include "tests/soak/soak.h"

#include <cstring>
#include <random>
#include <string>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/surface.h"

namespace {

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

std::string CheckInvariants(bool playBegan) {
  // The kMaxBalls bound keeps the index in range even when ballCount is itself wrong; once play
  // has begun, the check after the loop reports such a count.
  for (int i = 0; i < game.ballCount && i < kMaxBalls; ++i) {
    if (game.balls.active[i] != 1) continue;
    if (game.balls.x[i] < 0 || game.balls.x[i] > kScreenWidth - 8 || game.balls.y[i] < 0 ||
        game.balls.y[i] > kScreenHeight)
      return "ball " + std::to_string(i) + " outside the play area at " + std::to_string(game.balls.x[i]) + "," +
             std::to_string(game.balls.y[i]);
  }
  if (playBegan && (game.ballCount < 7 || game.ballCount > kMaxBalls))
    return "ballCount " + std::to_string(game.ballCount);
  if (game.speedLevel < 3 || game.speedLevel > 7) return "speedLevel " + std::to_string(game.speedLevel);
  if (game.backdropSpeed < 1.0 || game.backdropSpeed > 5.0)
    return "backdropSpeed " + std::to_string(game.backdropSpeed);
  if (!Terminated(game.enteredName, sizeof game.enteredName)) return "enteredName unterminated";
  if (!Terminated(game.gameOverMessage, sizeof game.gameOverMessage)) return "gameOverMessage unterminated";
  for (const PowerUp& p : game.powerUps)
    if (!Terminated(p.label, sizeof p.label)) return "power-up label unterminated";
  return "";
}

SoakResult RunSoak(uint64_t frames, uint32_t inputSeed) {
  SoakResult result;
  std::mt19937 random(inputSeed);
  auto chance = [&](int inN) { return random() % static_cast<uint32_t>(inN) == 0; };
  // Keys worth pressing on some screen; quitting keys are rare so screens get time.
  const int heldKeys[] = {'N', 'S', 'H', VK_SPACE, VK_LEFT, VK_RIGHT, 'Z', 'O', 'M', 'P', VK_SHIFT, VK_LBUTTON};
  const int typedKeys[] = {'A', 'B', 'Z', '0', '9', VK_SPACE, VK_BACK, VK_RETURN, VK_OEM_1, VK_OEM_7, VK_F1, 0x60};

  bool playBegan = false;
  // Input is drawn once per presented frame, not once per pass, so the random sequence does not
  // shift with the number of passes a frame takes.
  bool inputDue = true;
  int lastLevel = 0;
  Screen lastScreen = Screen::Menu;
  auto start = [&]() {
    // What ending the process would have freed, before the game starts again.
    ReleaseAllSurfaces();
    HeadlessFreeSoundBuffers();
    HeadlessReset();
    // The clock differs from one start to the next yet follows from the seed: with seed 7 the
    // first start gets 7, the one after the first quit 8.
    HeadlessSetCalendarTime(inputSeed + result.restarts);
    game = GameState{};
    StartUp();
    playBegan = false;
  };
  start();
  uint64_t lastFrames = HeadlessFramesPresented();
  while (result.frames < frames) {
    try {
      // Inputs change between frames, as a player's would. Leaving play (F1)
      // and quitting are rare, so games run on to their end.
      if (inputDue) {
        inputDue = false;
        // Positions run from -30 to 669 across and -30 to 509 down. The cast to int comes before
        // the subtraction, so small draws go negative instead of wrapping.
        if (chance(30))
          HeadlessSetPointer(static_cast<int>(random() % 700) - 30, static_cast<int>(random() % 540) - 30);
        if (chance(20)) HeadlessSetKey(heldKeys[random() % std::size(heldKeys)], chance(2));
        if (chance(400)) HeadlessReleaseAllKeys();
        // Now and then onto the prompts' common spot, so every screen is left too.
        if (chance(300)) HeadlessSetPointer(300, 405);
        if (chance(40))
          HeadlessPostMessage(WM_KEYDOWN, static_cast<uintptr_t>(typedKeys[random() % std::size(typedKeys)]), 0);
        if (chance(20000)) HeadlessPostMessage(WM_KEYDOWN, VK_F1, 0);
        if (chance(100000)) HeadlessPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        if (chance(100000)) HeadlessSetKey('Q', true);
      }
      int exitValue = 0;
      RunMainLoopPass(&exitValue);
    } catch (const HeadlessExit&) {
      ++result.restarts;
      start();
      // Read again because the restart reset the headless host: a stale count could pass for a new
      // frame.
      lastFrames = HeadlessFramesPresented();
      continue;
    }
    uint64_t shown = HeadlessFramesPresented();
    if (shown == lastFrames) continue;
    lastFrames = shown;
    inputDue = true;
    ++result.frames;
    if (game.screen == Screen::Play) {
      // Set before the check below, so ballCount is tested from the first play frame on, and stays
      // set until the next start.
      playBegan = true;
      ++result.playFrames;
    }
    if (game.level != lastLevel) ++result.levelsStarted;
    if (game.screen == Screen::GameOver && lastScreen != Screen::GameOver) ++result.gameOvers;
    lastLevel = game.level;
    lastScreen = game.screen;
    std::string broken = CheckInvariants(playBegan);
    if (!broken.empty()) {
      result.firstFailure = "frame " + std::to_string(result.frames) + ": " + broken;
      return result;
    }
  }
  return result;
}
