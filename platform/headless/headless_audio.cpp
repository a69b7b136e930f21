// The audio half of the headless host: an output that is never pulled
// unless a test pulls it, and a record of every Play.
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/shared/audio.h"

namespace {

// Enough for any test's plays without the record growing while the game runs.
constexpr size_t kPlaysReserved = 4096;

bool failAudio = false;
AudioGrant grant;
std::vector<HeadlessPlay> plays;

bool OpenHeadlessAudio(AudioGrant* granted) {
  if (failAudio) return false;
  *granted = grant;
  return true;
}

void CloseHeadlessAudio() {}

void RecordPlay(const SoundBuffer* buffer, uint32_t position) {
  plays.push_back({buffer, HeadlessFramesPresented(), position});
}

const HostAudioCalls kHeadlessAudio{OpenHeadlessAudio, CloseHeadlessAudio, RecordPlay};

}  // namespace

const HostAudioCalls* HostAudio() { return &kHeadlessAudio; }

const std::vector<HeadlessPlay>& HeadlessPlays() { return plays; }

void HeadlessClearPlays() { plays.clear(); }

void HeadlessFailAudio(bool fail) { failAudio = fail; }

void HeadlessGrantAudio(uint32_t rate, uint32_t channels) {
  grant.rate = rate;
  grant.channels = channels;
}

std::vector<int16_t> HeadlessPullAudio(uint32_t frames) {
  std::vector<int16_t> samples(size_t{frames} * grant.channels);
  PullMixedFrames(samples.data(), samples.size());
  return samples;
}

void HeadlessResetAudio() {
  CloseSoundOutput();
  UseHostAudio(&kHeadlessAudio);
  failAudio = false;
  grant = AudioGrant{};
  plays.clear();
  plays.reserve(kPlaysReserved);
}

const std::vector<uint8_t>* HeadlessSoundBytes(const SoundBuffer* buffer) { return CommittedSoundBytes(buffer); }

void HeadlessFreeSoundBuffers() {
  plays.clear();
  FreeAllSoundBuffers();
}

const WaveFormat* HeadlessSoundFormat(const SoundBuffer* buffer) { return SoundBufferFormat(buffer); }
