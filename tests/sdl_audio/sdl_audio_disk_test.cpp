// The SDL output, with SDL's disk driver writing every mixed buffer to a file:
// the file is exactly what a listener would hear.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/shared/audio.h"

namespace {

// The output the host asks for; the disk driver grants it as asked.
constexpr int kOutputChannels = 2;
constexpr int kRate = 44100;
constexpr int kSilentFramesAtLeast = 1024;

void Wait(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Named after the process, so that test runs side by side never write one file.
std::string OutputPath(const char* name) {
  return ::testing::TempDir() + "zorpa_audio_" + name + "." + std::to_string(getpid()) + ".raw";
}

// The disk driver writes in step with a real output, so on a busy machine it
// lags the test's clock, and a mixer thread left waiting may mix nothing for a
// while. The tests therefore wait on the output's own clock: what it has
// written, in frames. The deadline is for an output that has stopped.
constexpr auto kOutputDeadline = std::chrono::seconds(60);

long OutputFrames(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return static_cast<long>(info.st_size) / (kOutputChannels * static_cast<long>(sizeof(int16_t)));
}

// Until the output holds `frames` frames; on failure, says how far it got.
::testing::AssertionResult WaitForOutputFrames(const std::string& path, long frames) {
  const auto begun = std::chrono::steady_clock::now();
  while (OutputFrames(path) < frames) {
    if (std::chrono::steady_clock::now() - begun > kOutputDeadline)
      return ::testing::AssertionFailure() << "the output wrote " << OutputFrames(path) << " of the " << frames
                                           << " frames waited for within " << kOutputDeadline.count() << " s";
    Wait(5);
  }
  return ::testing::AssertionSuccess();
}

// Until the output has written `milliseconds` more, on its own clock.
::testing::AssertionResult LetTheOutputPlay(const std::string& path, int milliseconds) {
  return WaitForOutputFrames(path, OutputFrames(path) + kRate * milliseconds / 1000);
}

SoundDevice* OpenDiskOutput(const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  UseHostAudio(HostAudio());  // as the window would on opening
  SoundDevice* device = nullptr;
  EXPECT_EQ(DirectSoundCreate(&device), kOk);
  return device;
}

SoundBuffer* MakeBuffer(SoundDevice* device, uint16_t channels, uint16_t bits, const std::vector<uint8_t>& bytes) {
  const WaveFormat format = PcmFormat(channels, kRate, bits);
  SoundBufferDesc desc;
  desc.flags = DSBCAPS_CTRLVOLUME;
  desc.bufferBytes = static_cast<uint32_t>(bytes.size());
  desc.format = &format;
  SoundBuffer* buffer = nullptr;
  if (CreateSoundBuffer(device, &desc, &buffer) != kOk) return nullptr;
  void* region1 = nullptr;
  void* region2 = nullptr;
  uint32_t size1 = 0;
  uint32_t size2 = 0;
  EXPECT_EQ(Lock(buffer, 0, desc.bufferBytes, &region1, &size1, &region2, &size2, 0), kOk);
  std::memcpy(region1, bytes.data(), size1);
  EXPECT_EQ(Unlock(buffer, region1, size1, region2, size2), kOk);
  return buffer;
}

void PlayFromStart(SoundBuffer* buffer) {
  SetCurrentPosition(buffer, 0);
  Play(buffer, 0, 0, 0);
}

// Left channel of every frame written, after checking both channels agree.
std::vector<int16_t> ReadMonoOutput(const std::string& path) {
  std::vector<int16_t> samples;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return samples;
  int16_t frame[kOutputChannels];
  while (fread(frame, sizeof frame, 1, file) == 1) {
    EXPECT_EQ(frame[0], frame[1]) << "frame " << samples.size();
    samples.push_back(frame[0]);
  }
  fclose(file);
  std::remove(path.c_str());
  return samples;
}

size_t FirstSound(const std::vector<int16_t>& out) {
  size_t i = 0;
  while (i < out.size() && out[i] == 0) ++i;
  return i;
}

}  // namespace

TEST(SdlAudioOutput, EffectIsConvertedRestartsAndSilenceSurroundsIt) {
  const std::string path = OutputPath("convert");
  SoundDevice* device = OpenDiskOutput(path);
  ASSERT_NE(device, nullptr);
  // One second of 8-bit mono rising slowly from just above the midpoint: the
  // output must turn it into 16-bit stereo, and a restart shows as a drop.
  const int frames = kRate;
  std::vector<uint8_t> ramp(frames);
  for (int i = 0; i < frames; ++i) ramp[i] = static_cast<uint8_t>(130 + i * 120 / frames);
  SoundBuffer* buffer = MakeBuffer(device, 1, 8, ramp);
  ASSERT_NE(buffer, nullptr);

  ASSERT_TRUE(LetTheOutputPlay(path, 150));
  PlayFromStart(buffer);
  ASSERT_TRUE(LetTheOutputPlay(path, 150));
  PlayFromStart(buffer);
  // The whole ramp after the restart and a stretch of silence.
  ASSERT_TRUE(LetTheOutputPlay(path, 2000));
  Release(device);

  std::vector<int16_t> out = ReadMonoOutput(path);
  auto expected = [&](size_t i) { return (ramp[i] - 128) * 256; };
  size_t start = FirstSound(out);
  ASSERT_GE(start, static_cast<size_t>(kSilentFramesAtLeast));
  size_t restart = start + 1;
  while (restart < out.size() && out[restart] >= out[restart - 1]) ++restart;
  ASSERT_LT(restart - start, static_cast<size_t>(frames)) << "no restart heard";
  for (size_t i = start; i < restart; ++i) ASSERT_NEAR(out[i], expected(i - start), 2) << "frame " << i;
  ASSERT_GE(out.size(), restart + frames + kSilentFramesAtLeast);
  for (size_t i = 0; i < static_cast<size_t>(frames); ++i) ASSERT_NEAR(out[restart + i], expected(i), 2) << i;
  for (size_t i = restart + frames; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i;
}

TEST(SdlAudioOutput, EffectsMixAndSaturateInsteadOfWrapping) {
  const std::string path = OutputPath("mix");
  SoundDevice* device = OpenDiskOutput(path);
  ASSERT_NE(device, nullptr);
  // Half a second each of constant 16-bit stereo; together they pass the top.
  auto constant = [](int16_t value) {
    std::vector<uint8_t> bytes(kRate / 2 * kOutputChannels * sizeof(int16_t));
    for (size_t i = 0; i < bytes.size(); i += 2) std::memcpy(&bytes[i], &value, sizeof value);
    return bytes;
  };
  SoundBuffer* first = MakeBuffer(device, 2, 16, constant(20000));
  SoundBuffer* second = MakeBuffer(device, 2, 16, constant(15000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  ASSERT_TRUE(LetTheOutputPlay(path, 150));
  PlayFromStart(first);
  ASSERT_TRUE(LetTheOutputPlay(path, 200));
  PlayFromStart(second);
  ASSERT_TRUE(LetTheOutputPlay(path, 1000));
  Release(device);

  // The output as runs of equal samples: first alone, both at the limit, second alone.
  std::vector<int16_t> out = ReadMonoOutput(path);
  std::vector<int16_t> runs;
  for (int16_t sample : out) {
    if (runs.empty() || runs.back() != sample) runs.push_back(sample);
  }
  EXPECT_EQ(runs, (std::vector<int16_t>{0, 20000, 32767, 15000, 0}));
}

TEST(SdlAudioOutput, UnplayableFormatsAreRefusedAtCreation) {
  const std::string path = OutputPath("refuse");
  SoundDevice* device = OpenDiskOutput(path);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(MakeBuffer(device, 1, 24, std::vector<uint8_t>(30)), nullptr);
  EXPECT_EQ(MakeBuffer(device, 0, 16, std::vector<uint8_t>(30)), nullptr);
  EXPECT_EQ(MakeBuffer(device, 1, 16, {}), nullptr);
  Release(device);
  std::remove(path.c_str());
}
