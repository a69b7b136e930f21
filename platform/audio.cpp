/*
 * Sizes a sound as it will be once converted to the output's rate and channels in 16-bit samples,
 * accepts a format only if that size stays within the effect limit, and lends out a buffer's bytes
 * for writing.
 */
#include "platform/audio.h"

namespace {
constexpr uint16_t kMaxChannels = 8;  // the most the output's converter handles
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint64_t kBitsPerByte = 8;
}  // namespace

uint64_t ConvertedSoundBytes(const WaveFormat& format, uint32_t bufferBytes, uint32_t outputRate,
                             uint32_t outputChannels) {
  uint64_t frameBytes = uint64_t{format.channels} * format.bitsPerSample / kBitsPerByte;
  if (frameBytes == 0 || format.samplesPerSec == 0) return 0;
  uint64_t frames = bufferBytes / frameBytes;
  // Rounds up so a last partial output frame still counts: 3 frames at 44100 Hz going to 22050 Hz
  // make 2, not 1.
  uint64_t outputFrames = (frames * outputRate + format.samplesPerSec - 1) / format.samplesPerSec;
  return outputFrames * outputChannels * sizeof(int16_t);
}

bool IsPlayableSoundFormat(const WaveFormat* format, uint32_t bufferBytes, uint32_t outputRate,
                           uint32_t outputChannels) {
  if (format == nullptr || bufferBytes == 0) return false;
  if (format->formatTag != WAVE_FORMAT_PCM) return false;
  if (format->channels == 0 || format->channels > kMaxChannels) return false;
  if (format->samplesPerSec == 0 || format->samplesPerSec > kMaxSampleRate) return false;
  uint16_t bits = format->bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 32) return false;
  // Both sizes must fit, since conversion can shrink a sound: 32-bit samples at an unchanged rate
  // and channel count halve.
  return bufferBytes <= kMaxEffectBytes &&
         ConvertedSoundBytes(*format, bufferBytes, outputRate, outputChannels) <= kMaxEffectBytes;
}

HRESULT LockBufferBytes(std::vector<uint8_t>* bytes, uint32_t offset, uint32_t count, void** region1, uint32_t* size1,
                        void** region2, uint32_t* size2) {
  if (region1 == nullptr || size1 == nullptr) return kFail;
  // Testing the offset first keeps the subtraction from wrapping below zero.
  if (offset > bytes->size() || count > bytes->size() - offset) return kFail;
  *region1 = bytes->data() + offset;
  *size1 = count;
  // The range never wraps round to the buffer's start, so the second region is always empty and
  // its pointers may be null.
  if (region2 != nullptr) *region2 = nullptr;
  if (size2 != nullptr) *size2 = 0;
  return kOk;
}
