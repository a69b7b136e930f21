#include "platform/audio.h"

namespace {
constexpr uint16_t kMaxChannels = 8;  // the most the output's converter handles
constexpr uint32_t kMaxSampleRate = 384000;
}  // namespace

bool IsPlayableSoundFormat(const WaveFormat* format, uint32_t bufferBytes) {
  if (format == nullptr || bufferBytes == 0) return false;
  if (format->formatTag != WAVE_FORMAT_PCM) return false;
  if (format->channels == 0 || format->channels > kMaxChannels) return false;
  if (format->samplesPerSec == 0 || format->samplesPerSec > kMaxSampleRate) return false;
  uint16_t bits = format->bitsPerSample;
  return bits == 8 || bits == 16 || bits == 32;
}

HRESULT LockBufferBytes(std::vector<uint8_t>* bytes, uint32_t offset, uint32_t count, void** region1, uint32_t* size1,
                        void** region2, uint32_t* size2) {
  if (region1 == nullptr || size1 == nullptr) return kFail;
  if (offset > bytes->size() || count > bytes->size() - offset) return kFail;
  *region1 = bytes->data() + offset;
  *size1 = count;
  if (region2 != nullptr) *region2 = nullptr;
  if (size2 != nullptr) *size2 = 0;
  return kOk;
}
