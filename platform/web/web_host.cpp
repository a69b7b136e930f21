// The web host: a browser page is the window. The page's script (page.js)
// hands over the browser's events as they come, between two steps of the
// game, and runs the game a step at a time (WebAdvance), waiting between
// steps on timers, as a page on the browser's one thread must: nothing here
// blocks or spins. Every rule of the platform calls is the platform core's.
#include <emscripten.h>

#include <ctime>

#include "platform/game_entry.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/shared/text_stream.h"
#include "platform/web/web_host.h"

extern "C" {
int zorpa_web_page_hidden();
void zorpa_web_show_box(const char* caption, const char* text);
void zorpa_web_show_pointer(int show);
void zorpa_web_switch_full_screen();
void zorpa_web_warp_pointer(int x, int y);
void zorpa_web_ended(unsigned code);
void zorpa_web_persist_table(const char* path);
}

namespace {

// What the last step left the game waiting for.
GameWait lastWait;

// The pads read before this step, merged.
PadState padsRead;

// The key that types a character on a US keyboard, and whether with Shift;
// 0 for a character no key of the game's types.
struct TypedKey {
  int virtualKey;
  bool shift;
};
TypedKey KeyTyping(int character) {
  if (character >= 'a' && character <= 'z') return {character - 'a' + 'A', false};
  if (character >= 'A' && character <= 'Z') return {character, true};
  if (character >= '0' && character <= '9') return {character, false};
  constexpr struct {
    char character;
    TypedKey key;
  } kPunctuation[] = {
      {'\b', {VK_BACK, false}},     {'\r', {VK_RETURN, false}},  {' ', {VK_SPACE, false}},
      {'-', {VK_OEM_MINUS, false}}, {'_', {VK_OEM_MINUS, true}}, {'.', {VK_OEM_PERIOD, false}},
      {',', {VK_OEM_COMMA, false}}, {'!', {'1', true}},          {'@', {'2', true}},
      {'#', {'3', true}},           {'?', {VK_OEM_2, true}},
  };
  for (const auto& entry : kPunctuation)
    if (entry.character == character) return entry.key;
  return {0, false};
}

}  // namespace

// --- What the page calls ---

// One step of the game. Returns how many milliseconds the page waits before
// the next step (0: at once), or -1 once the game has stopped.
extern "C" EMSCRIPTEN_KEEPALIVE int WebAdvance() {
  lastWait = AdvanceGame();
  const uint32_t now = HostClock();
  switch (lastWait.kind) {
    case GameWaitKind::None: return 0;
    case GameWaitKind::Sleep: return static_cast<int>(lastWait.milliseconds);
    case GameWaitKind::Clock:
    case GameWaitKind::MessageOrClock: {
      const int32_t left = static_cast<int32_t>(lastWait.dueTime - now);
      return left > 0 ? left : 0;
    }
    case GameWaitKind::Stopped: return -1;
  }
  return -1;
}

// True when the game waits for a message as much as for the clock, so a key
// typed meanwhile should wake it.
extern "C" EMSCRIPTEN_KEEPALIVE int WebWaitsForMessage() {
  return lastWait.kind == GameWaitKind::MessageOrClock ? 1 : 0;
}

// A key went down (repeat: held, auto-repeating) or up: `code` the browser's
// name of the physical key, `label` the character it shows on the player's
// layout (0 for none). Returns 1 when the key is one of the game's, so the
// page keeps the browser from acting on it.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKey(const char* code, int label, int down, int shift, int alt, int repeat) {
  const int usage = KeyUsageOfCode(code);
  if (usage == 0 || VirtualKeyOfKey(usage, static_cast<uint32_t>(label)) == 0) return 0;
  if (down) TakeKeyDownAt(usage, static_cast<uint32_t>(label), shift != 0, alt != 0, repeat != 0);
  else TakeKeyUpAt(usage);
  return 1;
}

// The page lost the keyboard (another window, the browser's own controls).
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyboardLost() { TakeKeyboardLost(); }

extern "C" EMSCRIPTEN_KEEPALIVE void WebButton(int down) { TakeButton(down != 0); }

// A character the on-screen keyboard typed, as its key pressed and let go;
// 8 erases and 13 is Enter.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTypeCharacter(int character) {
  const TypedKey key = KeyTyping(character);
  if (key.virtualKey == 0) return;
  TakeKeyDown(key.virtualKey, key.shift, false, false);
  TakeKeyUp(key.virtualKey);
}

// Before each step the page reads every pad (WebPadRead, once each: bit n of
// `buttons` is the standard layout's button n, the left stick from -1 to 1),
// then hands them over together (WebPadsRead).
extern "C" EMSCRIPTEN_KEEPALIVE void WebPadRead(int buttons, double stickX, double stickY) {
  PadState pad;
  pad.buttons = static_cast<uint32_t>(buttons);
  pad.stickX = static_cast<float>(stickX);
  pad.stickY = static_cast<float>(stickY);
  padsRead = MergePads(padsRead, pad);
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPadsRead() {
  TakePadState(padsRead);
  padsRead = PadState{};
}

// The pointer, in frame pixels: the page is a window of the frame's size.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointerAt(int x, int y) { TakePointerMotion(x, y); }

// DisplayLostWhileAway: a page in a background tab is a window minimised.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPageHidden(int hidden) {
  TakeWindowEvent(hidden ? WindowEvent::Hidden : WindowEvent::Shown);
}

// --- host.h ---

namespace {

// The page's files live in memory: the table goes to the browser's storage
// after each rewrite.
void PersistInBrowser(const char* path) { zorpa_web_persist_table(path); }

}  // namespace

bool HostOpenWindow(const char*) {
  UsePersistHook(PersistInBrowser);
  return true;
}
const HostDisplayCalls* HostDisplay() { return WebDisplay(); }
void HostShowWindow() {
  if (zorpa_web_page_hidden()) TakeWindowEvent(WindowEvent::Hidden);
}
void HostFocusWindow() {}
int HostShowPointer(bool show) {
  zorpa_web_show_pointer(show ? 1 : 0);
  return show ? 0 : -1;
}
// The page's script maps the canvas, at whatever size the page shows it, to
// frame pixels, so the window the core sees is the frame itself.
void HostWindowSize(int* width, int* height) {
  *width = kScreenWidth;
  *height = kScreenHeight;
}
bool HostWindowMinimised() { return zorpa_web_page_hidden() != 0; }
void HostSwitchWindowMode() { zorpa_web_switch_full_screen(); }
// Under pointer lock the page's pointer is ours to move, and no motion of its
// own comes back; without the lock the next motion puts it where the system
// pointer is.
bool HostWarpPointer(int windowX, int windowY) {
  zorpa_web_warp_pointer(windowX, windowY);
  return false;
}

// The page hands events over as they come, so there is nothing to fetch; the
// page does every wait itself, between steps.
void HostPollEvents() {}
bool HostWaitForEvent(uint32_t) { return false; }
void HostSleep(uint32_t) {}
void HostSleepUntilClock(uint32_t) {}

uint32_t HostClock() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }
int64_t HostCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

// The box goes up at once; the page takes no further step of the game until
// the player has dismissed it.
bool HostShowBox(const char* caption, const char* text, bool) {
  zorpa_web_show_box(caption, text);
  return true;
}

void HostExit(unsigned exitCode) { zorpa_web_ended(exitCode); }
