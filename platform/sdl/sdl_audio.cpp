// The sound device on SDL: one audio output, fed by a mixer callback that adds
// every playing effect with saturation. Each buffer keeps its loaded bytes as
// they came and, beside them, a copy converted once to the output's format, so
// the mixer only adds samples.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_convert.h"

namespace {

// At most 1024 frames, so an effect starts within about 25 ms of Play.
constexpr Uint16 kOutputFrames = 512;
constexpr int kMaxVoices = 64;
constexpr uint32_t kBitsPerByte = 8;

}  // namespace

struct SoundBuffer {
  WaveFormat format;
  std::vector<uint8_t> bytes;    // as loaded, unchanged
  std::vector<int16_t> samples;  // converted to the output: interleaved, output channels
  uint32_t frames = 0;           // output frames in samples
  // Requests from the game thread, taken up by the mixer at its next pass;
  // this way Play neither waits for the mixer nor races with it.
  std::atomic<uint32_t> seekFrame{0};
  std::atomic<bool> seekPending{false};
  std::atomic<bool> playPending{false};
  // Owned by the mixer.
  uint32_t position = 0;
  bool playing = false;
};

struct SoundDevice {
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec spec{};
  SoundBuffer* voices[kMaxVoices] = {};
  int voiceCount = 0;        // changed only with the device locked
  std::vector<int32_t> mix;  // one output buffer of sums before saturation
};

namespace {

SoundDevice device;
// Every buffer ever made, kept until the process ends: the game never releases
// one, and one still held after the output has closed must stay safe to Play.
std::vector<std::unique_ptr<SoundBuffer>> allBuffers;

int16_t Saturate(int32_t sum) {
  if (sum > INT16_MAX) return INT16_MAX;
  if (sum < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(sum);
}

// Adds one voice into the sums; returns with the voice stopped at its end.
void MixVoice(SoundBuffer* voice, int32_t* sums, uint32_t frames, int channels) {
  if (voice->seekPending.exchange(false, std::memory_order_acquire)) {
    voice->position = voice->seekFrame.load(std::memory_order_relaxed);
  }
  if (voice->playPending.exchange(false, std::memory_order_acquire)) voice->playing = true;
  if (!voice->playing) return;
  uint32_t left = voice->position < voice->frames ? voice->frames - voice->position : 0;
  uint32_t count = left < frames ? left : frames;
  const int16_t* from = voice->samples.data() + static_cast<size_t>(voice->position) * channels;
  for (size_t i = 0; i < static_cast<size_t>(count) * channels; ++i) sums[i] += from[i];
  voice->position += count;
  if (voice->position >= voice->frames) voice->playing = false;
}

// Runs on SDL's audio thread with the device locked.
void MixEffects(void* userdata, Uint8* stream, int length) {
  SoundDevice* output = static_cast<SoundDevice*>(userdata);
  int channels = output->spec.channels;
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  size_t totalSamples = static_cast<size_t>(length) / sizeof(int16_t);
  size_t chunkSamples = output->mix.size();
  for (size_t done = 0; done < totalSamples; done += chunkSamples) {
    size_t samples = totalSamples - done < chunkSamples ? totalSamples - done : chunkSamples;
    int32_t* sums = output->mix.data();
    std::memset(sums, 0, samples * sizeof(int32_t));
    uint32_t frames = static_cast<uint32_t>(samples / channels);
    for (int v = 0; v < output->voiceCount; ++v) MixVoice(output->voices[v], sums, frames, channels);
    for (size_t i = 0; i < samples; ++i) out[done + i] = Saturate(sums[i]);
  }
}

uint32_t SourceFrameBytes(const WaveFormat& format) {
  return static_cast<uint32_t>(format.channels) * format.bitsPerSample / kBitsPerByte;
}

}  // namespace

HRESULT DirectSoundCreate(SoundDevice** created) {
  if (created == nullptr) return kFail;
  *created = nullptr;
  if (device.id != 0) {
    *created = &device;
    return kOk;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kFail;
  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredOutputRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kPreferredOutputChannels;
  wanted.samples = kOutputFrames;
  wanted.callback = MixEffects;
  wanted.userdata = &device;
  // The sample format and buffer length stay ours; rate and channels may be
  // whatever the output prefers, since every buffer is converted to them.
  device.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &device.spec,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device.id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return kFail;
  }
  device.mix.assign(static_cast<size_t>(device.spec.samples) * device.spec.channels, 0);
  device.voiceCount = 0;
  SDL_PauseAudioDevice(device.id, 0);
  *created = &device;
  return kOk;
}

HRESULT SetCooperativeLevel(SoundDevice* target, Window* window, uint32_t /*level*/) {
  return target != nullptr && target->id != 0 && window != nullptr ? kOk : kFail;
}

HRESULT CreateSoundBuffer(SoundDevice* target, const SoundBufferDesc* desc, SoundBuffer** buffer) {
  if (buffer == nullptr) return kFail;
  *buffer = nullptr;
  if (target == nullptr || target->id == 0 || desc == nullptr) return kFail;
  if (!IsPlayableSoundFormat(desc->format, desc->bufferBytes, static_cast<uint32_t>(target->spec.freq),
                             target->spec.channels)) {
    return kFail;
  }
  if (target->voiceCount >= kMaxVoices) return kFail;
  allBuffers.push_back(std::make_unique<SoundBuffer>());
  SoundBuffer* made = allBuffers.back().get();
  made->format = *desc->format;
  made->bytes.assign(desc->bufferBytes, 0);
  SDL_LockAudioDevice(target->id);
  target->voices[target->voiceCount++] = made;
  SDL_UnlockAudioDevice(target->id);
  *buffer = made;
  return kOk;
}

HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  return LockBufferBytes(&buffer->bytes, offset, bytes, region1, size1, region2, size2);
}

HRESULT Unlock(SoundBuffer* buffer, void* /*region1*/, uint32_t /*size1*/, void* /*region2*/, uint32_t /*size2*/) {
  if (buffer == nullptr || device.id == 0) return kFail;
  std::vector<int16_t> samples;
  if (!ConvertToOutput(buffer->format, buffer->bytes.data(), buffer->bytes.size(),
                       static_cast<uint32_t>(device.spec.freq), device.spec.channels, &samples)) {
    return kFail;
  }
  SDL_LockAudioDevice(device.id);
  buffer->samples.swap(samples);
  buffer->frames = static_cast<uint32_t>(buffer->samples.size() / device.spec.channels);
  buffer->position = 0;
  buffer->playing = false;
  SDL_UnlockAudioDevice(device.id);
  return kOk;
}

HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position) {
  if (buffer == nullptr || position > buffer->bytes.size()) return kFail;
  uint64_t sourceFrames = buffer->bytes.size() / SourceFrameBytes(buffer->format);
  uint64_t sourceFrame = position / SourceFrameBytes(buffer->format);
  uint64_t frame = sourceFrames == 0 ? 0 : sourceFrame * buffer->frames / sourceFrames;
  buffer->seekFrame.store(static_cast<uint32_t>(frame), std::memory_order_relaxed);
  buffer->seekPending.store(true, std::memory_order_release);
  return kOk;
}

HRESULT Play(SoundBuffer* buffer, uint32_t /*reserved1*/, uint32_t /*priority*/, uint32_t /*flags*/) {
  if (buffer == nullptr) return kFail;
  buffer->playPending.store(true, std::memory_order_release);
  return kOk;
}

HRESULT Release(SoundDevice* target) {
  if (target == nullptr || target->id == 0) return kFail;
  SDL_CloseAudioDevice(target->id);
  target->id = 0;
  // Buffers made on this output are no longer mixed anywhere.
  target->voiceCount = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return kOk;
}
