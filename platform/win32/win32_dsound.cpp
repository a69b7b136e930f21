// Sound on DirectSound: one device at the normal cooperative level and one
// secondary buffer per effect, in the effect's own format, played once from
// its start; DirectSound converts each to the device and mixes them.
// DirectSoundCreate is imported from DSOUND.dll by its ordinal, 1
// (dsound_ordinal.def.in).
#include <cstring>

#include "platform/win32/win32_native.h"
// DirectSound's header builds on <windows.h> and <mmsystem.h>.
#include <dsound.h>

namespace {

LPDIRECTSOUND device = nullptr;

// Copies `size` bytes into the buffer from `offset`, through the one or two
// regions DirectSound hands out.
bool WriteBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD offset, const void* bytes, DWORD size, bool silence) {
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (buffer->Lock(offset, size, &first, &firstBytes, &second, &secondBytes, 0) != DS_OK) return false;
  if (silence) {
    std::memset(first, static_cast<const uint8_t*>(bytes)[0], firstBytes);
    if (second != nullptr) std::memset(second, static_cast<const uint8_t*>(bytes)[0], secondBytes);
  } else {
    std::memcpy(first, bytes, firstBytes < size ? firstBytes : size);
    if (second != nullptr && size > firstBytes)
      std::memcpy(second, static_cast<const uint8_t*>(bytes) + firstBytes, secondBytes);
  }
  return buffer->Unlock(first, firstBytes, second, secondBytes) == DS_OK;
}

}  // namespace

bool OpenDirectSoundDevice() {
  if (device != nullptr) return true;
  if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK) {
    device = nullptr;
    return false;
  }
  return true;
}

bool CooperateWithDirectSound() {
  if (device == nullptr) return false;
  HWND window = GameWin32Window() != nullptr ? GameWin32Window() : GetDesktopWindow();
  return device->SetCooperativeLevel(window, DSSCL_NORMAL) == DS_OK;
}

void* MakeDirectSoundBuffer(const Win32SoundFormat& format, uint32_t bytes) {
  if (device == nullptr || bytes == 0) return nullptr;
  WAVEFORMATEX wave = {};
  wave.wFormatTag = format.tag;
  wave.nChannels = format.channels;
  wave.nSamplesPerSec = format.rate;
  wave.nAvgBytesPerSec = format.bytesPerSecond;
  wave.nBlockAlign = format.blockAlign;
  wave.wBitsPerSample = format.bitsPerSample;
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  // No focus flag: the effects are the window's and fall silent while another
  // program has the keyboard.
  desc.dwFlags = DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &wave;
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
  // Silent until filled: 8-bit samples are unsigned, their silence is 128.
  const uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
  WriteBuffer(buffer, 0, &silence, bytes, true);
  return buffer;
}

bool FillDirectSoundBuffer(void* buffer, const uint8_t* bytes, uint32_t size) {
  return WriteBuffer(static_cast<LPDIRECTSOUNDBUFFER>(buffer), 0, bytes, size, false);
}

bool PlayDirectSoundBuffer(void* buffer, uint32_t position) {
  auto* sound = static_cast<LPDIRECTSOUNDBUFFER>(buffer);
  return sound->SetCurrentPosition(position) == DS_OK && sound->Play(0, 0, 0) == DS_OK;
}

void ReleaseDirectSoundBuffer(void* buffer) { static_cast<LPDIRECTSOUNDBUFFER>(buffer)->Release(); }

void CloseDirectSoundDevice() {
  if (device == nullptr) return;
  device->Release();
  device = nullptr;
}
