// Sound on DirectSound: one device at the normal cooperative level and one
// secondary buffer per effect, holding the effect's samples in its file's own
// format; DirectSound converts and mixes them. DirectSoundCreate is imported
// from DSOUND.dll by its ordinal, 1 (dsound_ordinal.def).
#include <cstring>

#include "platform/win32/win32_native.h"
// After <windows.h>, which they build on.
#include <mmsystem.h>
#include <dsound.h>

struct Win32SoundBuffer {
  LPDIRECTSOUNDBUFFER buffer = nullptr;
};

namespace {

// The game never releases an effect, and an effect must stay safe to play
// after the device has closed, so buffers live in a fixed pool to the end.
constexpr int kMaxBuffers = 64;

struct SoundState {
  LPDIRECTSOUND device = nullptr;
  Win32SoundBuffer buffers[kMaxBuffers];
  int bufferCount = 0;
};

SoundState sound;

}  // namespace

bool OpenDirectSoundDevice() {
  if (sound.device != nullptr) return true;
  if (DirectSoundCreate(nullptr, &sound.device, nullptr) != DS_OK) {
    sound.device = nullptr;
    return false;
  }
  return true;
}

bool SetDirectSoundLevel() {
  return sound.device != nullptr && GameWin32Window() != nullptr &&
         sound.device->SetCooperativeLevel(GameWin32Window(), DSSCL_NORMAL) == DS_OK;
}

Win32SoundBuffer* CreateDirectSoundBuffer(const void* waveFormat, uint32_t bytes) {
  if (sound.device == nullptr || sound.bufferCount == kMaxBuffers) return nullptr;
  WAVEFORMATEX format;
  std::memcpy(&format, waveFormat, sizeof format);
  format.cbSize = 0;  // nothing follows a PCM record
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &format;
  LPDIRECTSOUNDBUFFER made = nullptr;
  if (sound.device->CreateSoundBuffer(&desc, &made, nullptr) != DS_OK) return nullptr;
  Win32SoundBuffer* buffer = &sound.buffers[sound.bufferCount++];
  buffer->buffer = made;
  return buffer;
}

bool LockDirectSoundBuffer(Win32SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1,
                           uint32_t* size1, void** region2, uint32_t* size2) {
  if (buffer == nullptr || buffer->buffer == nullptr) return false;
  DWORD first = 0, second = 0;
  if (buffer->buffer->Lock(offset, bytes, region1, &first, region2, &second, 0) != DS_OK) return false;
  *size1 = first;
  *size2 = second;
  return true;
}

bool UnlockDirectSoundBuffer(Win32SoundBuffer* buffer, void* region1, uint32_t size1, void* region2,
                             uint32_t size2) {
  return buffer != nullptr && buffer->buffer != nullptr &&
         buffer->buffer->Unlock(region1, size1, region2, size2) == DS_OK;
}

bool PlayDirectSoundBuffer(Win32SoundBuffer* buffer, uint32_t position) {
  if (sound.device == nullptr || buffer == nullptr || buffer->buffer == nullptr) return false;
  buffer->buffer->SetCurrentPosition(position);
  return buffer->buffer->Play(0, 0, 0) == DS_OK;
}

void CloseDirectSoundDevice() {
  if (sound.device == nullptr) return;
  for (int i = 0; i < sound.bufferCount; ++i) {
    if (sound.buffers[i].buffer != nullptr) sound.buffers[i].buffer->Release();
    sound.buffers[i].buffer = nullptr;
  }
  sound.device->Release();
  sound.device = nullptr;
}
