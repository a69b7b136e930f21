// The folder the Windows game reads its files from. The game reads them
// relative to the working folder; a shortcut with an empty "Start in", or a
// file manager that starts programs in the player's own folder, starts it
// elsewhere, and every file would then be missing. Wide calls throughout, so
// that folders named in any script work whatever the system's code page.
#include <cwchar>

#include "platform/win32/win32_native.h"

namespace {

// The folders the game reads from; each must be there for a folder to count.
constexpr const wchar_t* kGameFolders[] = {L"gfx", L"sounds", L"maps"};
// Longer than any folder a player's files sit in; a longer one is not used.
constexpr DWORD kFolderChars = 2048;

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool HoldsGameFiles(const wchar_t* folder) {
  for (const wchar_t* name : kGameFolders) {
    wchar_t path[kFolderChars + 16];
    if (std::swprintf(path, sizeof path / sizeof path[0], L"%ls\\%ls", folder, name) < 0 || !IsFolder(path))
      return false;
  }
  return true;
}

// The executable's own folder, without the last backslash; false when the
// system gives no path that fits.
bool GetExecutableFolder(wchar_t* folder) {
  const DWORD length = GetModuleFileNameW(nullptr, folder, kFolderChars);
  if (length == 0 || length >= kFolderChars) return false;
  wchar_t* slash = std::wcsrchr(folder, L'\\');
  if (slash == nullptr) return false;
  *slash = L'\0';
  return true;
}

}  // namespace

bool FindWin32GameFolder() {
  // StartsBesideTheExecutable: the working folder first, as on every other
  // system; then the folder the executable sits in.
  wchar_t working[kFolderChars] = L"";
  const DWORD workingLength = GetCurrentDirectoryW(kFolderChars, working);
  if (workingLength == 0 || workingLength >= kFolderChars) working[0] = L'\0';
  if (HoldsGameFiles(L".")) return true;
  wchar_t beside[kFolderChars] = L"";
  if (GetExecutableFolder(beside) && HoldsGameFiles(beside) && SetCurrentDirectoryW(beside)) return true;

  wchar_t text[3 * kFolderChars];
  if (beside[0] == L'\0' || _wcsicmp(beside, working) == 0)
    std::swprintf(text, sizeof text / sizeof text[0], L"The game's folders gfx, sounds and maps are not in %ls.",
                  working);
  else
    std::swprintf(text, sizeof text / sizeof text[0],
                  L"The game's folders gfx, sounds and maps are neither in the working folder, %ls, nor beside "
                  L"the game, in %ls.",
                  working, beside);
  MessageBoxW(nullptr, text, L"Error", MB_OK);
  return false;
}
