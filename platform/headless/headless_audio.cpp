// The audio half of the headless backend: no output at all, only a record of
// what was loaded and of every Play, for tests.
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless.h"

struct SoundDevice {
  bool open = false;
};

struct SoundBuffer {
  WaveFormat format;
  std::vector<uint8_t> bytes;
  bool committed = false;
  uint32_t position = 0;
};

namespace {

// Enough for any test's plays without the record growing while the game runs.
constexpr size_t kPlaysReserved = 4096;

SoundDevice device;
bool failAudio = false;
std::vector<HeadlessPlay> plays;
// Buffers outlive a reset, as the game may still hold them; they stay owned
// here so that nothing made by a test is ever leaked.
std::vector<std::unique_ptr<SoundBuffer>> buffers;

}  // namespace

HRESULT DirectSoundCreate(SoundDevice** created) {
  if (created == nullptr) return kFail;
  if (failAudio) {
    *created = nullptr;
    return kFail;
  }
  device.open = true;
  *created = &device;
  return kOk;
}

// Like the real device, a cooperative level needs a window to belong to.
HRESULT SetCooperativeLevel(SoundDevice* target, Window* window, uint32_t /*level*/) {
  return target != nullptr && window != nullptr ? kOk : kFail;
}

HRESULT CreateSoundBuffer(SoundDevice* target, const SoundBufferDesc* desc, SoundBuffer** buffer) {
  if (buffer == nullptr) return kFail;
  *buffer = nullptr;
  if (target == nullptr || !target->open || desc == nullptr) return kFail;
  if (!IsPlayableSoundFormat(desc->format, desc->bufferBytes, kPreferredOutputRate, kPreferredOutputChannels))
    return kFail;
  auto made = std::make_unique<SoundBuffer>();
  made->format = *desc->format;
  made->bytes.assign(desc->bufferBytes, 0);
  *buffer = made.get();
  buffers.push_back(std::move(made));
  return kOk;
}

HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  return LockBufferBytes(&buffer->bytes, offset, bytes, region1, size1, region2, size2);
}

HRESULT Unlock(SoundBuffer* buffer, void* /*region1*/, uint32_t /*size1*/, void* /*region2*/, uint32_t /*size2*/) {
  if (buffer == nullptr) return kFail;
  buffer->committed = true;
  return kOk;
}

HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position) {
  if (buffer == nullptr || position > buffer->bytes.size()) return kFail;
  buffer->position = position;
  return kOk;
}

HRESULT Play(SoundBuffer* buffer, uint32_t /*reserved1*/, uint32_t /*priority*/, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  plays.push_back({buffer, HeadlessFramesPresented(), buffer->position});
  return kOk;
}

HRESULT Release(SoundDevice* target) {
  if (target == nullptr) return kFail;
  target->open = false;
  return kOk;
}

const std::vector<HeadlessPlay>& HeadlessPlays() { return plays; }

void HeadlessClearPlays() { plays.clear(); }

void HeadlessFailAudio(bool fail) { failAudio = fail; }

void HeadlessResetAudio() {
  failAudio = false;
  device.open = false;
  plays.clear();
  plays.reserve(kPlaysReserved);
}

const std::vector<uint8_t>* HeadlessSoundBytes(const SoundBuffer* buffer) {
  if (buffer == nullptr || !buffer->committed) return nullptr;
  return &buffer->bytes;
}

void HeadlessFreeSoundBuffers() {
  plays.clear();
  buffers.clear();
}

const WaveFormat* HeadlessSoundFormat(const SoundBuffer* buffer) {
  return buffer != nullptr ? &buffer->format : nullptr;
}
