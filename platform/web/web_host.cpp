// The web host: a browser page is the window. The page's script (page.js)
// hands over the browser's events as they come, between two steps of the
// game, and runs the game a step at a time (WebAdvance), waiting between
// steps on timers, as a page on the browser's one thread must: nothing here
// blocks or spins. Every rule of the platform calls is the platform core's.
#include <emscripten.h>

#include <cstring>
#include <ctime>

#include "platform/game_entry.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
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

struct KeyMapping {
  const char* code;  // the browser's name of the physical key (KeyboardEvent.code)
  int virtualKey;
};

// Physical keys, so these are the keys of a US layout whatever the player's is.
constexpr KeyMapping kKeyMappings[] = {
    {"Backspace", VK_BACK},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDecimal", VK_DECIMAL},
    {"NumpadDivide", VK_DIVIDE},
    {"NumpadComma", VK_SEPARATOR},
    {"Semicolon", VK_OEM_1},
    {"Equal", VK_OEM_PLUS},
    {"Comma", VK_OEM_COMMA},
    {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD},
    {"Slash", VK_OEM_2},
    {"Backquote", VK_OEM_3},
    {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5},
    {"BracketRight", VK_OEM_6},
    {"Quote", VK_OEM_7},
};

bool IsNumberAfter(const char* code, const char* prefix, int* number) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(code, prefix, length) != 0 || code[length] == '\0') return false;
  int value = 0;
  for (const char* c = code + length; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > 99) return false;
    value = value * 10 + (*c - '0');
  }
  *number = value;
  return true;
}

// The virtual key of a browser key name; 0 for a key the game has no use for.
int VirtualKeyOf(const char* code) {
  int number = 0;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
    return code[3];  // a letter key's code is its capital
  if (IsNumberAfter(code, "Digit", &number) && number <= 9) return '0' + number;
  if (IsNumberAfter(code, "Numpad", &number) && number <= 9) return VK_NUMPAD0 + number;
  if (IsNumberAfter(code, "F", &number) && number >= 1 && number <= 12) return VK_F1 + number - 1;
  for (const KeyMapping& mapping : kKeyMappings)
    if (std::strcmp(code, mapping.code) == 0) return mapping.virtualKey;
  return 0;
}

// What the last step left the game waiting for.
GameWait lastWait;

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

// A key went down (repeat: held, auto-repeating) or up. Returns 1 when the
// key is one of the game's, so the page keeps the browser from acting on it.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKey(const char* code, int down, int shift, int alt, int repeat) {
  const int virtualKey = VirtualKeyOf(code);
  if (virtualKey == 0) return 0;
  if (down) TakeKeyDown(virtualKey, shift != 0, alt != 0, repeat != 0);
  else TakeKeyUp(virtualKey);
  return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebButton(int down) { TakeButton(down != 0); }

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
const DisplayBackend* HostDisplay() { return WebDisplay(); }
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
