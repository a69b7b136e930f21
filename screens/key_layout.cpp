/*
 * Turns a virtual key and the Shift state into a character code or one of the negative key
 * meanings. Digits and letters are worked out from their key codes, which match ASCII on Windows.
 * Other keys go through one of two tables, picked by Shift, and a key its table lacks falls back
 * to its low byte.
 */
#include "screens/key_layout.h"

#include <cstddef>

#include "platform/platform.h"

namespace {

constexpr int32_t kLowestNameChar = 32;
constexpr int32_t kHighestNameChar = 124;
constexpr char kSpaceStandIn = '_';

struct KeyMapping {
  int32_t virtualKey;
  int32_t meaning;
};

constexpr KeyMapping kPlainKeys[] = {
    {VK_BACK, kEraseKey}, {VK_RETURN, kCommitKey}, {VK_ESCAPE, kAbandonKey}, {VK_SPACE, kSpaceStandIn},
    {0x40, '-'},          {VK_OEM_1, ';'},         {VK_OEM_PLUS, '='},       {VK_OEM_COMMA, ','},
    {VK_OEM_MINUS, '-'},  {VK_OEM_PERIOD, '.'},    {VK_OEM_2, '/'},          {VK_OEM_3, '`'},
    {VK_OEM_4, '['},      {VK_OEM_5, '\\'},        {VK_OEM_6, ']'},          {VK_OEM_7, '\''},
};

// Backspace, Return and Escape are not listed, so with Shift held they reach the low-byte
// fallback, where 8, 13 and 27 lie under 32 and are ignored.
constexpr KeyMapping kShiftedKeys[] = {
    {VK_SPACE, kSpaceStandIn}, {VK_OEM_1, ':'},         {VK_OEM_PLUS, '+'},
    {VK_OEM_COMMA, '<'},       {VK_OEM_MINUS, '_'},     {VK_OEM_PERIOD, '>'},
    {VK_OEM_2, '?'},           {VK_OEM_3, kIgnoredKey}, {0xC1, '?'},
    {VK_OEM_4, '{'},           {VK_OEM_5, '|'},         {VK_OEM_6, kIgnoredKey},
    {VK_OEM_7, '"'},
};

// Indexed by the digit itself, so ')' for 0 comes first: Shift with 2 gives index 2, '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

template <size_t N>
bool LookUpKey(const KeyMapping (&table)[N], int32_t virtualKey, int32_t* meaning) {
  for (const KeyMapping& mapping : table) {
    if (mapping.virtualKey == virtualKey) {
      *meaning = mapping.meaning;
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t TranslateVirtualKey(int32_t virtualKey, bool shift) {
  int32_t meaning = kIgnoredKey;
  if (virtualKey >= '0' && virtualKey <= '9') {
    return shift ? kShiftedDigits[virtualKey - '0'] : virtualKey;
  }
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    return (shift ? 'A' : 'a') + (virtualKey - 'A');
  }
  bool listed = shift ? LookUpKey(kShiftedKeys, virtualKey, &meaning) : LookUpKey(kPlainKeys, virtualKey, &meaning);
  if (listed) return meaning;
  // Any other key stands for the character of its low byte, read as signed.
  int32_t lowByte = static_cast<int8_t>(virtualKey & 0xFF);
  // Numpad 1 (0x61) comes out as 'a'; codes from 0x80 up are negative here and so ignored.
  return lowByte >= kLowestNameChar && lowByte <= kHighestNameChar ? lowByte : kIgnoredKey;
}
