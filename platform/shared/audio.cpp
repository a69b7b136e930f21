// The sound device, its effect buffers and the mixer, the same for every host.
// A buffer keeps its loaded bytes as they came and, beside them, a copy
// converted once to the mixer's format, so a pull only adds samples, and then
// converts the sum to the output the host was granted.
#include "platform/shared/audio.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/shared/sound_convert.h"

struct SoundBuffer {
  WaveFormat format;
  std::vector<uint8_t> bytes;    // as loaded, unchanged
  bool committed = false;        // Unlock has been called
  uint32_t bytePosition = 0;     // where SetCurrentPosition last put it, in bytes
  std::vector<int16_t> samples;  // the mixer's format: interleaved, kMixChannels
  uint32_t frames = 0;           // mixer frames in samples
  // Requests from the game thread, taken up by the mixer at its next pull;
  // this way Play neither waits for the mixer nor races with it.
  std::atomic<uint32_t> seekFrame{0};
  std::atomic<bool> seekPending{false};
  std::atomic<bool> playPending{false};
  // Owned by the mixer.
  uint32_t position = 0;
  bool playing = false;
  // With the host's voices: this buffer's voice (null once the device is
  // released), and whether it holds the bytes converted to the mixer's format
  // because the system refused them as they are.
  void* voice = nullptr;
  bool voiceConverted = false;
};

struct SoundDevice {
  bool open = false;
  AudioGrant grant;
  const AudioVoices* hostVoices = nullptr;  // null: every buffer is mixed here
  SoundBuffer* voices[kMaxVoices] = {};
  int voiceCount = 0;
};

namespace {

constexpr uint16_t kMaxChannels = 8;
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint64_t kBitsPerByte = 8;
// The mixer adds voices a chunk at a time into sums of this many frames.
constexpr uint32_t kMixChunkFrames = 512;

const HostAudioCalls* hostAudio = nullptr;
SoundDevice device;
// Every buffer ever made, kept until the process ends: the game never releases
// one, and one still held after the output has closed must stay safe to Play.
std::vector<std::unique_ptr<SoundBuffer>> allBuffers;

// The one lock between the game thread and the host's output: held by a pull
// for its whole pass, and by the game thread only to add a voice, hand over a
// converted buffer or open and close the device. A flag, not a mutex, so that
// it needs nothing of the system's threads on any host.
std::atomic_flag mixerHeld = ATOMIC_FLAG_INIT;
void HoldMixer() {
  while (mixerHeld.test_and_set(std::memory_order_acquire)) {
  }
}
void FreeMixer() { mixerHeld.clear(std::memory_order_release); }

// Mixer state, touched only with the mixer held.
int32_t sums[kMixChunkFrames * kMixChannels];
int16_t chunk[kMixChunkFrames * kMixChannels];  // mixed frames waiting to be converted
uint32_t chunkNext = 0;
uint32_t chunkFrames = 0;
// Converting to another rate: output frames lie between two mixed frames,
// `phase` / grant.rate of the way from `before` to `after`.
int16_t before[kMixChannels] = {};
int16_t after[kMixChannels] = {};
uint32_t phase = 0;
bool primed = false;  // before and after hold the first two mixed frames

int16_t Saturate(int32_t sum) {
  if (sum > INT16_MAX) return INT16_MAX;
  if (sum < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(sum);
}

// Adds one voice into the sums; returns with the voice stopped at its end.
void MixVoice(SoundBuffer* voice, int32_t* into, uint32_t frames) {
  if (voice->seekPending.exchange(false, std::memory_order_acquire)) {
    voice->position = voice->seekFrame.load(std::memory_order_relaxed);
  }
  if (voice->playPending.exchange(false, std::memory_order_acquire)) voice->playing = true;
  if (!voice->playing) return;
  uint32_t left = voice->position < voice->frames ? voice->frames - voice->position : 0;
  uint32_t count = left < frames ? left : frames;
  const int16_t* from = voice->samples.data() + static_cast<size_t>(voice->position) * kMixChannels;
  for (size_t i = 0; i < static_cast<size_t>(count) * kMixChannels; ++i) into[i] += from[i];
  voice->position += count;
  if (voice->position >= voice->frames) voice->playing = false;
}

// Up to kMixChunkFrames frames of every playing voice, saturated, in the mixer's format.
void MixFrames(int16_t* out, uint32_t frames) {
  std::memset(sums, 0, sizeof(int32_t) * frames * kMixChannels);
  for (int v = 0; v < device.voiceCount; ++v) MixVoice(device.voices[v], sums, frames);
  for (size_t i = 0; i < size_t{frames} * kMixChannels; ++i) out[i] = Saturate(sums[i]);
}

void NextMixedFrame(int16_t* frame) {
  if (chunkNext == chunkFrames) {
    MixFrames(chunk, kMixChunkFrames);
    chunkNext = 0;
    chunkFrames = kMixChunkFrames;
  }
  std::memcpy(frame, chunk + size_t{chunkNext} * kMixChannels, sizeof(int16_t) * kMixChannels);
  ++chunkNext;
}

// Output channel c of a mixed frame, by the rule of ConvertToOutput: the
// mixer's channels spread over more, averaged into one.
int32_t OutputChannel(const int16_t* frame, uint32_t channel, uint32_t outputChannels) {
  if (outputChannels >= kMixChannels) return frame[channel % kMixChannels];
  int32_t sum = 0;
  for (uint32_t c = 0; c < kMixChannels; ++c) sum += frame[c];
  return sum / static_cast<int32_t>(kMixChannels);
}

// LongEffectsLoadAtAnyGrant: the mix converted as it goes, by linear
// interpolation between neighbouring mixed frames, to the granted output.
void PullConverted(int16_t* out, uint32_t frames, const AudioGrant& grant) {
  if (!primed) {
    NextMixedFrame(before);
    NextMixedFrame(after);
    primed = true;
  }
  for (uint32_t k = 0; k < frames; ++k) {
    for (uint32_t c = 0; c < grant.channels; ++c) {
      int64_t a = OutputChannel(before, c, grant.channels);
      int64_t b = OutputChannel(after, c, grant.channels);
      *out++ = static_cast<int16_t>(a + (b - a) * phase / grant.rate);
    }
    phase += kMixRate;
    while (phase >= grant.rate) {
      phase -= grant.rate;
      std::memcpy(before, after, sizeof before);
      NextMixedFrame(after);
    }
  }
}

void ResetMixerState() {
  chunkNext = 0;
  chunkFrames = 0;
  std::memset(before, 0, sizeof before);
  std::memset(after, 0, sizeof after);
  phase = 0;
  primed = false;
}

uint32_t SourceFrameBytes(const WaveFormat& format) {
  return static_cast<uint32_t>(format.channels) * format.bitsPerSample / kBitsPerByte;
}

bool IsGrantPlayable(const AudioGrant& grant) {
  return grant.rate >= 1 && grant.rate <= kMaxOutputRate && grant.channels >= 1 && grant.channels <= kMaxOutputChannels;
}

// One region, straight into the buffer's own bytes.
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

}  // namespace

WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
  WaveFormat format;
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samplesPerSec = samplesPerSec;
  format.bitsPerSample = bitsPerSample;
  format.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / kBitsPerByte);
  format.avgBytesPerSec = samplesPerSec * format.blockAlign;
  return format;
}

uint64_t ConvertedSoundBytes(const WaveFormat& format, uint32_t bufferBytes, uint32_t outputRate,
                             uint32_t outputChannels) {
  uint64_t frameBytes = uint64_t{format.channels} * format.bitsPerSample / kBitsPerByte;
  if (frameBytes == 0 || format.samplesPerSec == 0) return 0;
  uint64_t frames = bufferBytes / frameBytes;
  uint64_t outputFrames = (frames * outputRate + format.samplesPerSec - 1) / format.samplesPerSec;
  return outputFrames * outputChannels * sizeof(int16_t);
}

bool IsPlayableSoundFormat(const WaveFormat* format, uint32_t bufferBytes) {
  if (format == nullptr || bufferBytes == 0) return false;
  if (format->formatTag != WAVE_FORMAT_PCM) return false;
  if (format->channels == 0 || format->channels > kMaxChannels) return false;
  if (format->samplesPerSec == 0 || format->samplesPerSec > kMaxSampleRate) return false;
  uint16_t bits = format->bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 32) return false;
  if (bufferBytes > kMaxEffectBytes) return false;
  uint64_t frames = bufferBytes / SourceFrameBytes(*format);
  return frames <= uint64_t{kMaxEffectSeconds} * format->samplesPerSec;
}

void UseHostAudio(const HostAudioCalls* host) { hostAudio = host; }

namespace {

// A voice for the buffer in its own format, or else in the mixer's.
bool MakeVoice(const AudioVoices* voices, SoundBuffer* buffer) {
  buffer->voice = voices->create(buffer->format, static_cast<uint32_t>(buffer->bytes.size()));
  if (buffer->voice != nullptr) return true;
  const uint64_t converted = ConvertedSoundBytes(buffer->format, static_cast<uint32_t>(buffer->bytes.size()), kMixRate,
                                                 kMixChannels);
  if (converted == 0 || converted > kMaxConvertedEffectBytes) return false;
  const WaveFormat mixFormat = PcmFormat(kMixChannels, kMixRate, static_cast<uint16_t>(kBitsPerByte * sizeof(int16_t)));
  buffer->voice = voices->create(mixFormat, static_cast<uint32_t>(converted));
  buffer->voiceConverted = buffer->voice != nullptr;
  buffer->frames = static_cast<uint32_t>(converted / (kMixChannels * sizeof(int16_t)));
  return buffer->voice != nullptr;
}

// Unlock with the host's voices: the bytes go to the voice, as they are or
// converted as it was made for.
HRESULT FillVoice(const AudioVoices* voices, SoundBuffer* buffer) {
  bool filled = false;
  if (!buffer->voiceConverted) {
    filled = voices->fill(buffer->voice, buffer->bytes.data(), static_cast<uint32_t>(buffer->bytes.size()));
  } else {
    std::vector<int16_t> samples;
    filled = ConvertToOutput(buffer->format, buffer->bytes.data(), buffer->bytes.size(), kMixRate, kMixChannels,
                             &samples) &&
             voices->fill(buffer->voice, reinterpret_cast<const uint8_t*>(samples.data()),
                          static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
  }
  if (!filled) return kFail;
  buffer->committed = true;
  return kOk;
}

// The byte position in the voice that the game's byte position stands for.
uint32_t VoicePosition(const SoundBuffer& buffer) {
  if (!buffer.voiceConverted) return buffer.bytePosition;
  return buffer.seekFrame.load(std::memory_order_relaxed) * kMixChannels * sizeof(int16_t);
}

}  // namespace

HRESULT DirectSoundCreate(SoundDevice** created) {
  if (created == nullptr) return kFail;
  *created = nullptr;
  if (device.open) {
    *created = &device;
    return kOk;
  }
  const HostAudioCalls* host = hostAudio;
  AudioGrant grant;
  if (host == nullptr || !host->open(&grant)) return kFail;
  if (!IsGrantPlayable(grant)) {
    host->close();
    return kFail;
  }
  HoldMixer();
  ResetMixerState();
  device.grant = grant;
  device.hostVoices = host->voices;
  device.voiceCount = 0;
  device.open = true;
  FreeMixer();
  *created = &device;
  return kOk;
}

HRESULT SetCooperativeLevel(SoundDevice* target, Window* window, uint32_t /*level*/) {
  if (target == nullptr || !target->open || window == nullptr) return kFail;
  const HostAudioCalls* host = hostAudio;
  return host == nullptr || host->cooperate == nullptr || host->cooperate() ? kOk : kFail;
}

HRESULT CreateSoundBuffer(SoundDevice* target, const SoundBufferDesc* desc, SoundBuffer** buffer) {
  if (buffer == nullptr) return kFail;
  *buffer = nullptr;
  if (target == nullptr || !target->open || desc == nullptr) return kFail;
  if (!IsPlayableSoundFormat(desc->format, desc->bufferBytes)) return kFail;
  if (target->voiceCount >= kMaxVoices) return kFail;
  allBuffers.push_back(std::make_unique<SoundBuffer>());
  SoundBuffer* made = allBuffers.back().get();
  made->format = *desc->format;
  made->bytes.assign(desc->bufferBytes, 0);
  if (target->hostVoices != nullptr && !MakeVoice(target->hostVoices, made)) {
    allBuffers.pop_back();
    return kFail;
  }
  HoldMixer();
  target->voices[target->voiceCount++] = made;
  FreeMixer();
  *buffer = made;
  return kOk;
}

HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  return LockBufferBytes(&buffer->bytes, offset, bytes, region1, size1, region2, size2);
}

HRESULT Unlock(SoundBuffer* buffer, void* /*region1*/, uint32_t /*size1*/, void* /*region2*/, uint32_t /*size2*/) {
  if (buffer == nullptr) return kFail;
  if (buffer->voice != nullptr) return FillVoice(device.hostVoices, buffer);
  std::vector<int16_t> samples;
  if (!ConvertToOutput(buffer->format, buffer->bytes.data(), buffer->bytes.size(), kMixRate, kMixChannels, &samples)) {
    return kFail;
  }
  HoldMixer();
  buffer->samples.swap(samples);
  buffer->frames = static_cast<uint32_t>(buffer->samples.size() / kMixChannels);
  buffer->position = 0;
  buffer->playing = false;
  buffer->committed = true;
  FreeMixer();
  return kOk;  // the old samples are freed here, outside the lock
}

HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position) {
  if (buffer == nullptr || position > buffer->bytes.size()) return kFail;
  uint64_t sourceFrames = buffer->bytes.size() / SourceFrameBytes(buffer->format);
  uint64_t sourceFrame = position / SourceFrameBytes(buffer->format);
  uint64_t frame = sourceFrames == 0 ? 0 : sourceFrame * buffer->frames / sourceFrames;
  buffer->bytePosition = position;
  buffer->seekFrame.store(static_cast<uint32_t>(frame), std::memory_order_relaxed);
  buffer->seekPending.store(true, std::memory_order_release);
  return kOk;
}

HRESULT Play(SoundBuffer* buffer, uint32_t /*reserved1*/, uint32_t /*priority*/, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  if (buffer->voice != nullptr) {
    if (!device.hostVoices->play(buffer->voice, VoicePosition(*buffer))) return kFail;
  } else {
    buffer->playPending.store(true, std::memory_order_release);
  }
  if (hostAudio != nullptr && hostAudio->played != nullptr) hostAudio->played(buffer, buffer->bytePosition);
  return kOk;
}

HRESULT Release(SoundDevice* target) {
  if (target == nullptr || !target->open) return kFail;
  if (target->hostVoices != nullptr) {
    for (const std::unique_ptr<SoundBuffer>& buffer : allBuffers) {
      if (buffer->voice != nullptr) target->hostVoices->release(buffer->voice);
      buffer->voice = nullptr;
    }
  }
  HoldMixer();
  // Buffers made on this output are no longer mixed anywhere.
  target->open = false;
  target->voiceCount = 0;
  FreeMixer();
  if (hostAudio != nullptr) hostAudio->close();
  return kOk;
}

void PullMixedFrames(int16_t* out, size_t samples) {
  std::memset(out, 0, sizeof(int16_t) * samples);
  HoldMixer();
  if (device.open) {
    const AudioGrant grant = device.grant;
    uint32_t frames = static_cast<uint32_t>(samples / grant.channels);
    if (grant.rate == kMixRate && grant.channels == kMixChannels) {
      for (uint32_t done = 0; done < frames; done += kMixChunkFrames) {
        uint32_t count = frames - done < kMixChunkFrames ? frames - done : kMixChunkFrames;
        MixFrames(out + size_t{done} * kMixChannels, count);
      }
    } else {
      PullConverted(out, frames, grant);
    }
  }
  FreeMixer();
}

const std::vector<uint8_t>* CommittedSoundBytes(const SoundBuffer* buffer) {
  if (buffer == nullptr || !buffer->committed) return nullptr;
  return &buffer->bytes;
}

const WaveFormat* SoundBufferFormat(const SoundBuffer* buffer) { return buffer != nullptr ? &buffer->format : nullptr; }

void CloseSoundOutput() {
  if (device.open) Release(&device);
}

void FreeAllSoundBuffers() {
  CloseSoundOutput();
  allBuffers.clear();
}
