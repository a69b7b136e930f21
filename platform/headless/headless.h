// Test control of the headless host: a clock the test moves, scripted keys,
// pointer and messages, events the test has the host report to the platform
// core, the last frame shown, recorded message boxes and sound plays. Nothing
// here sleeps for real or needs a display or audio device.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/audio.h"

// What ExitProcess throws on this host, so a test can see the process end.
struct HeadlessExit {
  unsigned exitCode;
};
// The host cannot end the process, as in a browser page: its exit returns,
// and ExitProcess stops the game through GameStopped instead.
void HeadlessSetExitReturns(bool returns);

// Back to a fresh machine: clock 0 moving 1 ms per read, idle waits that
// return at once, no keys down, pointer at (0, 0), empty queue, no events
// pending, a 640 x 480 window not yet opened, no boxes, warps or plays
// recorded, display present and not minimised, audio available. Surfaces
// already made stay as they are.
void HeadlessReset();

void HeadlessSetClock(uint32_t milliseconds);
void HeadlessAdvanceClock(uint32_t milliseconds);
// After each timeGetTime read the clock moves on by this much (1 after a
// reset, so busy waits end; 0: it stands still until the test moves it).
// Sleep always moves it by the time slept.
void HeadlessSetClockStep(uint32_t millisecondsPerRead);

// The clock's reading, without moving it.
uint32_t HeadlessClock();
// What the main loop's idle wait does with the reading it waits for. Unset
// (after a reset) it returns at once and leaves the clock alone, as a polling
// loop would; a test can set a sleeper that moves the clock and posts messages.
void HeadlessSetIdleWait(std::function<void(uint32_t dueTime)> wait);

// What start-up's seed reads (0 after a reset), so a run's draws are known.
void HeadlessSetCalendarTime(int64_t seconds);

// The key reads as set from the next poll, with no short-tap hold.
void HeadlessSetKey(int virtualKey, bool down);
void HeadlessReleaseAllKeys();
// The pointer in frame pixels, as given (not clamped).
void HeadlessSetPointer(int x, int y);
Point HeadlessPointer();
// Queues a message for the window, as the window system would; a key-down
// carries Shift as it reads now.
void HeadlessPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
size_t HeadlessQueuedMessages();

// Raw events, as a real host reports them: the call (TakeKeyDown and the
// others of host.h) runs at the host's next poll of its events.
void HeadlessPendEvent(std::function<void()> event);
// The window's size in its own pixels, where pending motions are reported.
void HeadlessSetWindowSize(int width, int height);
// Where the core has moved the system pointer to, in window pixels, in order.
const std::vector<Point>& HeadlessWarps();
// How often Alt+Enter has switched the window's mode.
uint32_t HeadlessWindowModeSwitches();

// The system says the window is minimised / shown again (the surfaces are
// not lost by it; HeadlessLoseDisplay does that).
void HeadlessSetMinimised(bool minimised);
// The display is lost: every surface reports itself lost until restored.
void HeadlessLoseDisplay();
// Make the next window or display creation fail.
void HeadlessFailWindow(bool fail);
void HeadlessFailDisplay(bool fail);

// Message boxes shown so far (each dismissed at once), as "caption: text".
const std::vector<std::string>& HeadlessMessageBoxes();
// Forgets the boxes shown so far, and nothing else.
void HeadlessForgetMessageBoxes();

// Frames shown: every blit onto the primary surface counts as one.
uint64_t HeadlessFramesPresented();
// The pixels of the last frame shown, 640 x 480 RGB565.
const std::vector<uint16_t>& HeadlessLastFrame();

// Sound: every Play with the buffer and the number of frames shown before it.
struct HeadlessPlay {
  const SoundBuffer* buffer;
  uint64_t frame;
  uint32_t position = 0;  // byte offset the buffer was set to play from
};
const std::vector<HeadlessPlay>& HeadlessPlays();
void HeadlessClearPlays();
// Make DirectSoundCreate fail, as on a machine with no audio output.
void HeadlessFailAudio(bool fail);
// What the next DirectSoundCreate is granted (after a reset: the mixer's own
// 44.1 kHz stereo).
void HeadlessGrantAudio(uint32_t rate, uint32_t channels);
// Pulls the next frames from the mixer, as a real output's thread would:
// frames x the granted channels samples.
std::vector<int16_t> HeadlessPullAudio(uint32_t frames);
// Called by HeadlessReset: the output closed, plays forgotten, audio
// available again at the mixer's own format.
void HeadlessResetAudio();
// The bytes a buffer holds (as committed by Unlock).
const std::vector<uint8_t>* HeadlessSoundBytes(const SoundBuffer* buffer);
// The format the buffer was made with (null for no buffer).
const WaveFormat* HeadlessSoundFormat(const SoundBuffer* buffer);
// Frees every buffer made so far, and the plays that name them, and closes the
// output. Only for a caller that holds none of them any more: a loader fed
// millions of files would otherwise keep every one.
void HeadlessFreeSoundBuffers();
