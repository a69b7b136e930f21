// The one key table: physical keys, as the USB HID keyboard usage page numbers
// them (SDL's scancodes are those numbers, and the browser's KeyboardEvent.code
// names the same keys), to the virtual keys the game reads. Letter keys go by
// the letter their label shows on the player's layout (KeysByTheirLabels);
// every other key is the US key at that place.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

// Ranges of the usage page that run in the order of their virtual keys.
constexpr int kUsageA = 0x04, kUsageZ = 0x1D;
constexpr int kUsageDigit1 = 0x1E, kUsageDigit0 = 0x27;  // 1 to 9, then 0
constexpr int kUsageF1 = 0x3A, kUsageF12 = 0x45;
constexpr int kUsageKeypad1 = 0x59, kUsageKeypad0 = 0x62;  // 1 to 9, then 0

struct KeyRow {
  int usage;
  const char* code;  // the browser's name of the key (KeyboardEvent.code)
  int virtualKey;
  char label;  // what the key shows on a US keyboard, for the punctuation keys
};

constexpr KeyRow kKeyRows[] = {
    {0x2A, "Backspace", VK_BACK, 0},
    {0x28, "Enter", VK_RETURN, 0},
    {0x58, "NumpadEnter", VK_RETURN, 0},
    {0xE1, "ShiftLeft", VK_SHIFT, 0},
    {0xE5, "ShiftRight", VK_SHIFT, 0},
    {0x29, "Escape", VK_ESCAPE, 0},
    {0x2C, "Space", VK_SPACE, 0},
    {0x4B, "PageUp", VK_PRIOR, 0},
    {0x4E, "PageDown", VK_NEXT, 0},
    {0x4D, "End", VK_END, 0},
    {0x4A, "Home", VK_HOME, 0},
    {0x50, "ArrowLeft", VK_LEFT, 0},
    {0x52, "ArrowUp", VK_UP, 0},
    {0x4F, "ArrowRight", VK_RIGHT, 0},
    {0x51, "ArrowDown", VK_DOWN, 0},
    {0x49, "Insert", VK_INSERT, 0},
    {0x4C, "Delete", VK_DELETE, 0},
    {0x55, "NumpadMultiply", VK_MULTIPLY, 0},
    {0x57, "NumpadAdd", VK_ADD, 0},
    {0x56, "NumpadSubtract", VK_SUBTRACT, 0},
    {0x63, "NumpadDecimal", VK_DECIMAL, 0},
    {0x54, "NumpadDivide", VK_DIVIDE, 0},
    {0x85, "NumpadComma", VK_SEPARATOR, 0},
    {0x33, "Semicolon", VK_OEM_1, ';'},
    {0x2E, "Equal", VK_OEM_PLUS, '='},
    {0x36, "Comma", VK_OEM_COMMA, ','},
    {0x2D, "Minus", VK_OEM_MINUS, '-'},
    {0x37, "Period", VK_OEM_PERIOD, '.'},
    {0x38, "Slash", VK_OEM_2, '/'},
    {0x35, "Backquote", VK_OEM_3, '`'},
    {0x2F, "BracketLeft", VK_OEM_4, '['},
    {0x31, "Backslash", VK_OEM_5, '\\'},
    {0x30, "BracketRight", VK_OEM_6, ']'},
    {0x34, "Quote", VK_OEM_7, '\''},
};

bool IsLetterPlace(int usage) { return usage >= kUsageA && usage <= kUsageZ; }

// The virtual key of the key at that place on a US keyboard; 0 for none.
int VirtualKeyAtPlace(int usage) {
  if (IsLetterPlace(usage)) return 'A' + (usage - kUsageA);
  if (usage >= kUsageDigit1 && usage < kUsageDigit0) return '1' + (usage - kUsageDigit1);
  if (usage == kUsageDigit0) return '0';
  if (usage >= kUsageKeypad1 && usage < kUsageKeypad0) return VK_NUMPAD0 + 1 + (usage - kUsageKeypad1);
  if (usage == kUsageKeypad0) return VK_NUMPAD0;
  if (usage >= kUsageF1 && usage <= kUsageF12) return VK_F1 + (usage - kUsageF1);
  for (const KeyRow& row : kKeyRows)
    if (row.usage == usage) return row.virtualKey;
  return 0;
}

// A number in the browser's name of a key after the prefix (Digit4, F11).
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

}  // namespace

int VirtualKeyOfKey(int usage, uint32_t label) {
  if (label >= 'a' && label <= 'z') return static_cast<int>('A' + (label - 'a'));
  if (label >= 'A' && label <= 'Z') return static_cast<int>(label);
  // A letter's place that shows a punctuation key's character (the M key of
  // a French keyboard shows a comma) is that key; any other label there (a
  // letter of another alphabet, none known) leaves the US letter.
  if (IsLetterPlace(usage) && label != 0)
    for (const KeyRow& row : kKeyRows)
      if (row.label != 0 && static_cast<uint32_t>(row.label) == label) return row.virtualKey;
  return VirtualKeyAtPlace(usage);
}

int KeyUsageOfCode(const char* code) {
  int number = 0;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
    return kUsageA + (code[3] - 'A');
  if (IsNumberAfter(code, "Digit", &number) && number <= 9)
    return number == 0 ? kUsageDigit0 : kUsageDigit1 + number - 1;
  if (IsNumberAfter(code, "Numpad", &number) && number <= 9)
    return number == 0 ? kUsageKeypad0 : kUsageKeypad1 + number - 1;
  if (IsNumberAfter(code, "F", &number) && number >= 1 && number <= 12) return kUsageF1 + number - 1;
  for (const KeyRow& row : kKeyRows)
    if (std::strcmp(code, row.code) == 0) return row.usage;
  return 0;
}
