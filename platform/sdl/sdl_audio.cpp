// The SDL host's audio output: the default output, whose audio thread pulls
// the shared mixer's frames (audio.h). Nothing here knows of buffers or voices.
#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/shared/audio.h"

namespace {

// At most 1024 frames, so an effect starts within about 25 ms of Play.
constexpr Uint16 kOutputFrames = 512;

SDL_AudioDeviceID output = 0;

// Runs on SDL's audio thread.
void PullForSdl(void* /*userdata*/, Uint8* stream, int length) {
  PullMixedFrames(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t));
}

bool OpenSdlAudio(AudioGrant* granted) {
  QuietSdlLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kMixRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(kMixChannels);
  wanted.samples = kOutputFrames;
  wanted.callback = PullForSdl;
  SDL_AudioSpec spec{};
  // The sample format and buffer length stay ours; rate and channels may be
  // whatever the output prefers, since the mixer converts to them.
  output = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (output == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  granted->rate = spec.freq > 0 ? static_cast<uint32_t>(spec.freq) : 0;
  granted->channels = spec.channels;
  SDL_PauseAudioDevice(output, 0);
  return true;
}

// SDL_CloseAudioDevice waits for a running callback, so no pull outlives it.
void CloseSdlAudio() {
  if (output == 0) return;
  SDL_CloseAudioDevice(output);
  output = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const HostAudioCalls kSdlAudio{OpenSdlAudio, CloseSdlAudio, nullptr};

}  // namespace

const HostAudioCalls* HostAudio() { return &kSdlAudio; }
