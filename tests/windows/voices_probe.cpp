// Two effects on the game's sound device, the second started while the first
// still plays: the Wine test listens to the output for the two summed, which
// a device that cut one effect off with the next would never give.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/host.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr int16_t kFirstLevel = 4000;
constexpr int16_t kSecondLevel = 8000;  // the two together: 12000
constexpr uint32_t kEffectMs = 800;
constexpr auto kSecondAfter = std::chrono::milliseconds(200);

SoundBuffer* MakeLevel(SoundDevice* device, int16_t level) {
  const WaveFormat format = PcmFormat(1, kRate, 16);
  const std::vector<int16_t> samples(kRate * kEffectMs / 1000, level);
  SoundBufferDesc desc;
  desc.flags = DSBCAPS_CTRLVOLUME;
  desc.bufferBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  desc.format = &format;
  SoundBuffer* buffer = nullptr;
  void* region = nullptr;
  uint32_t size = 0;
  if (CreateSoundBuffer(device, &desc, &buffer) != kOk ||
      Lock(buffer, 0, desc.bufferBytes, &region, &size, nullptr, nullptr, 0) != kOk)
    return nullptr;
  std::memcpy(region, samples.data(), size);
  return Unlock(buffer, region, size, nullptr, 0) == kOk ? buffer : nullptr;
}

}  // namespace

int main() {
  UseAudioBackend(HostAudio());
  SoundDevice* device = nullptr;
  if (DirectSoundCreate(&device) != kOk) return 1;
  SoundBuffer* first = MakeLevel(device, kFirstLevel);
  SoundBuffer* second = MakeLevel(device, kSecondLevel);
  if (first == nullptr || second == nullptr) return 2;
  SetCurrentPosition(first, 0);
  Play(first, 0, 0, 0);
  std::this_thread::sleep_for(kSecondAfter);
  SetCurrentPosition(second, 0);
  Play(second, 0, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(kEffectMs * 2));
  Release(device);
  return 0;
}
