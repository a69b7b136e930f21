#include "platform/shared/sound_convert.h"

namespace {

constexpr uint32_t kBitsPerByte = 8;
constexpr int32_t kUnsignedMidpoint = 128;  // 8-bit samples are unsigned

// One source sample as a 16-bit value: 8-bit samples are centred and scaled
// up, 32-bit ones keep their top 16 bits.
int32_t ReadSample(const uint8_t* at, uint16_t bits) {
  if (bits == 8) return (at[0] - kUnsignedMidpoint) * 256;
  if (bits == 16) return static_cast<int16_t>(at[0] | at[1] << 8);
  uint32_t word = at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
  return static_cast<int32_t>(word) >> 16;
}

// Output channel `channel` of one source frame.
int32_t ReadChannel(const uint8_t* frame, const WaveFormat& format, uint32_t channel, uint32_t outputChannels) {
  uint32_t sampleBytes = format.bitsPerSample / kBitsPerByte;
  uint32_t sourceChannels = format.channels;
  if (outputChannels >= sourceChannels)
    return ReadSample(frame + channel % sourceChannels * sampleBytes, format.bitsPerSample);
  int32_t sum = 0;
  int32_t count = 0;
  for (uint32_t source = channel; source < sourceChannels; source += outputChannels, ++count) {
    sum += ReadSample(frame + source * sampleBytes, format.bitsPerSample);
  }
  return sum / count;
}

}  // namespace

bool ConvertToOutput(const WaveFormat& format, const uint8_t* bytes, size_t size, uint32_t outputRate,
                     uint32_t outputChannels, std::vector<int16_t>* samples) {
  samples->clear();
  uint16_t bits = format.bitsPerSample;
  if ((bits != 8 && bits != 16 && bits != 32) || format.channels == 0 || format.samplesPerSec == 0 || outputRate == 0 ||
      outputChannels == 0) {
    return false;
  }
  uint64_t frameBytes = uint64_t{format.channels} * bits / kBitsPerByte;
  uint64_t frames = size / frameBytes;
  if (frames == 0) return true;
  uint64_t outputFrames = ConvertedSoundBytes(format, static_cast<uint32_t>(frames * frameBytes), outputRate,
                                              outputChannels) /
                          (uint64_t{outputChannels} * sizeof(int16_t));
  samples->resize(static_cast<size_t>(outputFrames * outputChannels));
  int16_t* out = samples->data();
  // Output frame k lies at source frame k * rate / outputRate: the whole part
  // picks the frame, the rest weighs it against the next one.
  for (uint64_t k = 0; k < outputFrames; ++k) {
    uint64_t position = k * format.samplesPerSec;
    uint64_t index = position / outputRate;
    int64_t weight = static_cast<int64_t>(position % outputRate);
    uint64_t next = index + 1 < frames ? index + 1 : index;
    const uint8_t* here = bytes + index * frameBytes;
    const uint8_t* there = bytes + next * frameBytes;
    for (uint32_t channel = 0; channel < outputChannels; ++channel) {
      int64_t a = ReadChannel(here, format, channel, outputChannels);
      int64_t b = weight == 0 ? a : ReadChannel(there, format, channel, outputChannels);
      *out++ = static_cast<int16_t>(a + (b - a) * weight / static_cast<int64_t>(outputRate));
    }
  }
  return true;
}
