// A host that mixes effects itself (the Windows host on DirectSound): each
// buffer the game makes goes to a voice of the host's, with the same rules of
// the calls as the shared mixer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/shared/audio.h"

namespace {

struct VoiceRecord {
  WaveFormat format;
  uint32_t bytes = 0;
  std::vector<uint8_t> filled;
  std::vector<uint32_t> playedFrom;
  bool released = false;
};

// The host's side: voices are records; a voice of more than two channels is
// refused, as a system that takes only mono and stereo would.
std::vector<VoiceRecord> voices;
bool refuseAll = false;

void* CreateVoice(const WaveFormat& format, uint32_t bytes) {
  if (refuseAll || format.channels > 2) return nullptr;
  voices.push_back({format, bytes, {}, {}, false});
  return reinterpret_cast<void*>(voices.size());
}
VoiceRecord& Of(void* voice) { return voices[reinterpret_cast<size_t>(voice) - 1]; }
bool FillVoice(void* voice, const uint8_t* bytes, uint32_t size) {
  Of(voice).filled.assign(bytes, bytes + size);
  return true;
}
bool PlayVoice(void* voice, uint32_t position) {
  Of(voice).playedFrom.push_back(position);
  return true;
}
void ReleaseVoice(void* voice) { Of(voice).released = true; }

bool OpenOutput(AudioGrant*) { return true; }
void CloseOutput() {}

const AudioVoices kVoices{CreateVoice, FillVoice, PlayVoice, ReleaseVoice};
const HostAudioCalls kVoicedHost{OpenOutput, CloseOutput, nullptr, &kVoices};

WaveFormat Pcm(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat format = PcmFormat(channels, rate, bits);
  format.formatTag = tag;
  return format;
}

HRESULT Make(SoundDevice* device, const WaveFormat& format, const std::vector<uint8_t>& bytes, SoundBuffer** buffer) {
  SoundBufferDesc desc;
  desc.bufferBytes = static_cast<uint32_t>(bytes.size());
  desc.format = &format;
  HRESULT made = CreateSoundBuffer(device, &desc, buffer);
  if (made != kOk) return made;
  void* region = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(Lock(*buffer, 0, desc.bufferBytes, &region, &size, nullptr, nullptr, 0), kOk);
  std::memcpy(region, bytes.data(), size);
  return Unlock(*buffer, region, size, nullptr, 0);
}

class SoundVoices : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    voices.clear();
    voices.reserve(kMaxVoices * 2);
    refuseAll = false;
    UseHostAudio(&kVoicedHost);
    ASSERT_EQ(DirectSoundCreate(&device_), kOk);
  }
  void TearDown() override {
    FreeAllSoundBuffers();
    UseHostAudio(HostAudio());
  }
  SoundDevice* device_ = nullptr;
};

TEST_F(SoundVoices, EachBufferIsAVoiceInItsOwnFormatPlayedFromItsPosition) {
  const WaveFormat mono8 = Pcm(WAVE_FORMAT_PCM, 1, 22050, 8);
  const std::vector<uint8_t> bytes = {0x80, 0x90, 0xa0, 0xb0, 0xc0, 0xd0};
  SoundBuffer* buffer = nullptr;
  ASSERT_EQ(Make(device_, mono8, bytes, &buffer), kOk);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(std::memcmp(&voices[0].format, &mono8, sizeof mono8), 0);
  EXPECT_EQ(voices[0].bytes, bytes.size());
  EXPECT_EQ(voices[0].filled, bytes);
  ASSERT_NE(CommittedSoundBytes(buffer), nullptr);

  ASSERT_EQ(SetCurrentPosition(buffer, 4), kOk);
  ASSERT_EQ(Play(buffer, 0, 0, 0), kOk);
  ASSERT_EQ(SetCurrentPosition(buffer, 0), kOk);
  ASSERT_EQ(Play(buffer, 0, 0, 0), kOk);
  EXPECT_EQ(voices[0].playedFrom, (std::vector<uint32_t>{4, 0}));

  // Nothing is mixed here: the host's system plays it.
  std::vector<int16_t> pulled(64, 1);
  PullMixedFrames(pulled.data(), pulled.size());
  EXPECT_EQ(pulled, std::vector<int16_t>(64, 0));

  ASSERT_EQ(Release(device_), kOk);
  EXPECT_TRUE(voices[0].released);
  EXPECT_EQ(Play(buffer, 0, 0, 0), kOk);  // still safe, never heard
  EXPECT_EQ(voices[0].playedFrom.size(), 2u);
}

TEST_F(SoundVoices, RefusedFormatsAndTheBufferLimitNeverReachTheHost) {
  const std::vector<uint8_t> bytes(16, 0);
  for (const WaveFormat& refused : {Pcm(3, 2, 44100, 32), Pcm(WAVE_FORMAT_PCM, 0, 44100, 16),
                                    Pcm(WAVE_FORMAT_PCM, 2, 44100, 24), Pcm(WAVE_FORMAT_PCM, 2, 0, 16)}) {
    SoundBuffer* buffer = nullptr;
    EXPECT_NE(Make(device_, refused, bytes, &buffer), kOk);
    EXPECT_EQ(buffer, nullptr);
  }
  EXPECT_TRUE(voices.empty());

  const WaveFormat stereo = Pcm(WAVE_FORMAT_PCM, 2, 44100, 16);
  SoundBuffer* buffer = nullptr;
  for (int i = 0; i < kMaxVoices; ++i) ASSERT_EQ(Make(device_, stereo, bytes, &buffer), kOk);
  EXPECT_NE(Make(device_, stereo, bytes, &buffer), kOk);
  EXPECT_EQ(voices.size(), static_cast<size_t>(kMaxVoices));
}

// A format the system refuses plays converted to the mixer's, from the same
// moment of the sound; refused in that too, the buffer fails.
TEST_F(SoundVoices, AFormatTheHostRefusesPlaysConvertedToTheMixersFormat) {
  const WaveFormat quad = Pcm(WAVE_FORMAT_PCM, 4, kMixRate / 2, 16);
  std::vector<uint8_t> bytes(8 * 10);  // ten frames of four 16-bit channels
  for (size_t i = 0; i < bytes.size(); i += 2) bytes[i + 1] = 0x10;
  SoundBuffer* buffer = nullptr;
  ASSERT_EQ(Make(device_, quad, bytes, &buffer), kOk);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].format.channels, kMixChannels);
  EXPECT_EQ(voices[0].format.samplesPerSec, kMixRate);
  EXPECT_EQ(voices[0].format.bitsPerSample, 16);
  EXPECT_EQ(voices[0].bytes, ConvertedSoundBytes(quad, static_cast<uint32_t>(bytes.size()), kMixRate, kMixChannels));
  EXPECT_EQ(voices[0].filled.size(), voices[0].bytes);

  ASSERT_EQ(SetCurrentPosition(buffer, 3 * 8), kOk);  // source frame 3
  ASSERT_EQ(Play(buffer, 0, 0, 0), kOk);
  EXPECT_EQ(voices[0].playedFrom, (std::vector<uint32_t>{6 * kMixChannels * sizeof(int16_t)}));

  refuseAll = true;
  EXPECT_NE(Make(device_, quad, bytes, &buffer), kOk);
}

}  // namespace
