// The sound device on the Windows host: each call of audio.h goes straight to
// DirectSound (win32_dsound.cpp). Every effect is its own secondary buffer in
// its file's format, locked, filled and played as the rules describe, and
// DirectSound mixes them; so this host needs no mixer and no thread of its own.
#include "platform/audio.h"
#include "platform/win32/win32_system.h"

struct SoundDevice {
  bool open = false;
};

struct SoundBuffer {
  Win32SoundBuffer* buffer = nullptr;
  uint32_t position = 0;
};

namespace {

SoundDevice device;
// The game never releases an effect; as many as DirectSound's pool holds.
constexpr int kMaxBuffers = 64;
SoundBuffer buffers[kMaxBuffers];
int bufferCount = 0;

}  // namespace

HRESULT DirectSoundCreate(SoundDevice** created) {
  if (created == nullptr) return kFail;
  *created = nullptr;
  if (!device.open && !OpenDirectSoundDevice()) return kFail;
  device.open = true;
  *created = &device;
  return kOk;
}

HRESULT SetCooperativeLevel(SoundDevice* target, Window* window, uint32_t /*level*/) {
  return target != nullptr && target->open && window != nullptr && SetDirectSoundLevel() ? kOk : kFail;
}

HRESULT CreateSoundBuffer(SoundDevice* target, const SoundBufferDesc* desc, SoundBuffer** buffer) {
  if (buffer == nullptr) return kFail;
  *buffer = nullptr;
  if (target == nullptr || !target->open || desc == nullptr || bufferCount == kMaxBuffers) return kFail;
  // The same files play, or are refused at load time, as on every other host.
  if (!IsPlayableSoundFormat(desc->format, desc->bufferBytes, kPreferredOutputRate, kPreferredOutputChannels))
    return kFail;
  Win32SoundBuffer* made = CreateDirectSoundBuffer(desc->format, desc->bufferBytes);
  if (made == nullptr) return kFail;
  SoundBuffer* slot = &buffers[bufferCount++];
  slot->buffer = made;
  *buffer = slot;
  return kOk;
}

HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t /*flags*/) {
  if (buffer == nullptr || region1 == nullptr || size1 == nullptr || region2 == nullptr || size2 == nullptr)
    return kFail;
  *region1 = *region2 = nullptr;
  *size1 = *size2 = 0;
  return LockDirectSoundBuffer(buffer->buffer, offset, bytes, region1, size1, region2, size2) ? kOk : kFail;
}

HRESULT Unlock(SoundBuffer* buffer, void* region1, uint32_t size1, void* region2, uint32_t size2) {
  if (buffer == nullptr) return kFail;
  return UnlockDirectSoundBuffer(buffer->buffer, region1, size1, region2, size2) ? kOk : kFail;
}

HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position) {
  if (buffer == nullptr) return kFail;
  buffer->position = position;
  return kOk;
}

HRESULT Play(SoundBuffer* buffer, uint32_t /*reserved1*/, uint32_t /*priority*/, uint32_t /*flags*/) {
  if (buffer == nullptr || !device.open) return kFail;
  return PlayDirectSoundBuffer(buffer->buffer, buffer->position) ? kOk : kFail;
}

HRESULT Release(SoundDevice* target) {
  if (target == nullptr || !target->open) return kFail;
  CloseDirectSoundDevice();
  target->open = false;
  return kOk;
}
