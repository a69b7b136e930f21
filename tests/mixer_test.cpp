// The shared mixer as a host's output thread hears it, pulled on the headless
// host: voices added with saturation, restarts, and the mix converted to
// whatever output the host was granted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/audio.h"
#include "sound/sound.h"

namespace {

// Fills a new buffer with samples through one Lock/Unlock pair. The lock starts at offset 0 and
// covers the whole buffer, so it can't wrap and the second region is passed as null. Returns null
// if creation fails, which callers must check. The checks inside are EXPECT, since ASSERT needs a
// function returning void.
SoundBuffer* MakeBuffer(SoundDevice* device, const WaveFormat& format, const std::vector<int16_t>& samples) {
  SoundBufferDesc desc;
  desc.bufferBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  desc.format = &format;
  SoundBuffer* buffer = nullptr;
  if (CreateSoundBuffer(device, &desc, &buffer) != kOk) return nullptr;
  void* region = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(Lock(buffer, 0, desc.bufferBytes, &region, &size, nullptr, nullptr, 0), kOk);
  std::memcpy(region, samples.data(), size);
  EXPECT_EQ(Unlock(buffer, region, size, nullptr, 0), kOk);
  return buffer;
}

// Play alone would let a buffer that is already sounding carry on from where it is; the rewind
// first is what makes this a restart.
void PlayFromStart(SoundBuffer* buffer) {
  SetCurrentPosition(buffer, 0);
  Play(buffer, 0, 0, 0);
}

// The pulled samples as runs of equal values: {value, count}.
std::vector<std::pair<int16_t, size_t>> Runs(const std::vector<int16_t>& samples) {
  std::vector<std::pair<int16_t, size_t>> runs;
  for (int16_t sample : samples) {
    // A new run starts at count 0 because the increment below counts its first sample too: 5, 5, 7
    // gives {5, 2}, {7, 1}.
    if (runs.empty() || runs.back().first != sample) runs.push_back({sample, 0});
    ++runs.back().second;
  }
  return runs;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessReset(); }
  void TearDown() override { HeadlessFreeSoundBuffers(); }
};

TEST_F(Mixer, EffectsAddWithSaturationAndARestartBeginsAgain) {
  SoundDevice* device = nullptr;
  ASSERT_EQ(DirectSoundCreate(&device), kOk);
  const WaveFormat stereo = PcmFormat(2, kMixRate, 16);
  // Sizes are frames times two channels, and Runs counts samples, so every count expected below is
  // twice the frames pulled.
  SoundBuffer* first = MakeBuffer(device, stereo, std::vector<int16_t>(1000 * 2, 20000));
  SoundBuffer* second = MakeBuffer(device, stereo, std::vector<int16_t>(300 * 2, 15000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  using R = std::vector<std::pair<int16_t, size_t>>;
  EXPECT_EQ(Runs(HeadlessPullAudio(100)), (R{{0, 200}})) << "silence before any play";
  PlayFromStart(first);
  EXPECT_EQ(Runs(HeadlessPullAudio(100)), (R{{20000, 200}}));
  PlayFromStart(second);
  // 20000 + 15000 = 35000, above INT16_MAX, for the 300 frames (600 samples) that second lasts;
  // the other 100 frames are first alone.
  EXPECT_EQ(Runs(HeadlessPullAudio(400)), (R{{INT16_MAX, 600}, {20000, 200}})) << "the sum saturates";
  PlayFromStart(first);  // 500 frames in: back to its start, a whole 1000 frames again
  EXPECT_EQ(Runs(HeadlessPullAudio(1100)), (R{{20000, 2000}, {0, 200}}));
  Release(device);
  PlayFromStart(first);
  EXPECT_EQ(Runs(HeadlessPullAudio(100)), (R{{0, 200}})) << "a closed output is silent";
}

// LongEffectsLoadAtAnyGrant: 96 seconds of 16-bit mono through the game's own
// loader, at outputs up to 192 kHz and 8 channels. The effect's memory is the
// mixer's, whatever the grant; what is heard is the effect, interpolated to
// the output's rate and on every channel.
TEST_F(Mixer, LongEffectsLoadAtAnyGrant) {
  constexpr uint32_t kSeconds = 96;
  constexpr uint32_t kFrames = kSeconds * kMixRate;
  // A ramp that rises by one every four frames, from 0 to 16383, then starts over, so the value
  // heard tells which part of the effect is playing.
  auto sample = [](uint32_t frame) { return static_cast<int16_t>(frame % 65536 / 4); };
  std::vector<uint8_t> wave;
  // Appends the low byte first, as RIFF stores numbers: 0x01020304 goes in as 04 03 02 01.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wave.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto putId = [&](const char* id) { wave.insert(wave.end(), id, id + 4); };
  const WaveFormat mono = PcmFormat(1, kMixRate, 16);
  putId("RIFF");
  // The RIFF size counts all that follows it: "WAVE" (4), the fmt chunk's header (8) and body
  // (16), the data chunk's header (8) and the samples.
  put32(4 + 8 + 16 + 8 + kFrames * 2);
  putId("WAVE");
  putId("fmt ");
  put32(16);
  // The first 16 bytes of WaveFormat in memory serve as the fmt chunk's body, so this relies on
  // the struct's layout matching the file's.
  const uint8_t* record = reinterpret_cast<const uint8_t*>(&mono);
  wave.insert(wave.end(), record, record + 16);
  putId("data");
  put32(kFrames * 2);
  for (uint32_t i = 0; i < kFrames; ++i) {
    uint16_t value = static_cast<uint16_t>(sample(i));
    wave.push_back(static_cast<uint8_t>(value));
    wave.push_back(static_cast<uint8_t>(value >> 8));
  }
  // The process id keeps test processes running at the same time from sharing a file.
  const std::string path = ::testing::TempDir() + "zorpa_mixer_" + std::to_string(getpid()) + ".wav";
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(wave.data(), 1, wave.size(), file);
  fclose(file);

  const AudioGrant grants[] = {{kMixRate, kMixChannels}, {192000, 8}, {22050, 1}, {48000, 6}};
  for (const AudioGrant& grant : grants) {
    SCOPED_TRACE(std::to_string(grant.rate) + " Hz x " + std::to_string(grant.channels));
    HeadlessReset();
    // Set before InitDirectSound, so that the output is opened with this grant in place.
    HeadlessGrantAudio(grant.rate, grant.channels);
    game = GameState{};
    game.mainWindow = CreateWindowExA(kWindowTitle, kWindowTitle, kScreenWidth, kScreenHeight);
    InitDirectSound();
    LoadDirectSound(EffectSlot::Paddle, path.c_str());
    ASSERT_TRUE(HeadlessMessageBoxes().empty()) << HeadlessMessageBoxes()[0];
    ASSERT_NE(game.effectBuffers[static_cast<int>(EffectSlot::Paddle)], nullptr);
    PlayEffect(EffectSlot::Paddle);
    constexpr uint32_t kHeard = 3000;
    std::vector<int16_t> out = HeadlessPullAudio(kHeard);
    for (uint32_t k = 0; k < kHeard; ++k) {
      // Output frame k falls at k * kMixRate / grant.rate in the effect: the quotient is the
      // source frame, the remainder the weight of the next one. At twice kMixRate, k = 7 lies
      // halfway between frames 3 and 4, whose samples are 0 and 1, and the division truncates the
      // half to 0.
      uint64_t at = uint64_t{k} * kMixRate;
      uint32_t frame = static_cast<uint32_t>(at / grant.rate);
      int64_t weight = static_cast<int64_t>(at % grant.rate);
      int64_t expected = sample(frame) + (sample(frame + 1) - sample(frame)) * weight / grant.rate;
      for (uint32_t c = 0; c < grant.channels; ++c)
        ASSERT_EQ(out[size_t{k} * grant.channels + c], expected) << "frame " << k << " channel " << c;
    }
    // TearDown runs only once, after the last grant, so each pass frees its own buffers; resetting
    // game then drops its pointers to them.
    HeadlessFreeSoundBuffers();
    game = GameState{};
  }
  remove(path.c_str());
}

}  // namespace
