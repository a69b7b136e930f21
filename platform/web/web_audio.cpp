// The audio output of the web host: the page's audio context asks for mixed
// frames (WebMixAudio) between the game's steps, on the same thread, and the
// shared mixer makes them. No audio context, no output: DirectSoundCreate
// then fails as on a machine without a sound device.
#include <emscripten.h>

#include "platform/host.h"
#include "platform/shared/audio.h"

extern "C" {
uint32_t zorpa_web_open_audio();
void zorpa_web_close_audio();
}

namespace {

// The most frames the page asks for at once.
constexpr uint32_t kMaxPullFrames = 4096;
// Kept for the life of the page, so a pull allocates nothing.
int16_t pulled[kMaxPullFrames * kMixChannels];

bool OpenWebAudio(AudioGrant* granted) {
  const uint32_t rate = zorpa_web_open_audio();
  if (rate == 0) return false;
  granted->rate = rate;
  granted->channels = kMixChannels;
  return true;
}

void CloseWebAudio() { zorpa_web_close_audio(); }

const HostAudioCalls kWebAudio{OpenWebAudio, CloseWebAudio, nullptr};

}  // namespace

const HostAudioCalls* HostAudio() { return &kWebAudio; }

// The page's output wants this many frames: interleaved 16-bit stereo at the
// context's rate, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* WebMixAudio(uint32_t frames) {
  if (frames > kMaxPullFrames) frames = kMaxPullFrames;
  PullMixedFrames(pulled, size_t{frames} * kMixChannels);
  return pulled;
}
