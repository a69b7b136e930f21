// Two effects on the game's sound device, the second started while the first
// still plays: the Wine test listens to the output for the two summed, which
// a device that cut one effect off with the next would never give.
//   voices_probe.exe OUTPUT.wav   (the WAVE file Wine's sound output writes)
// Wine's output runs ahead of the clock in bursts, more so on a busy machine,
// so the probe times its steps by what the output has written, never by
// sleeping: the second effect starts once the first has been heard alone for
// a while, and the device closes once the second has been heard alone.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/shared/audio.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr int16_t kFirstLevel = 4000;
constexpr int16_t kSecondLevel = 8000;  // the two together: 12000
// Long enough that the output's lead over the mixer, bounded by its buffers,
// never swallows the time the two play together.
constexpr uint32_t kEffectMs = 3000;
// How long each is heard alone before the next step: far more than the test
// asks for (10 ms).
constexpr uint32_t kHeardAloneMs = 200;
// For an output that has stopped, not a slow one.
constexpr auto kDeadline = std::chrono::seconds(60);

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

// What the output has written so far, read as it grows: how many frames sat
// at a level (within 1 %, as the test reads them).
class Output {
 public:
  explicit Output(const char* path) : path_(path) {}
  long FramesAt(int16_t level) {
    Read();
    long count = 0;
    for (double heard : levels_) count += std::abs(heard - level) < level / 100.0;
    return count;
  }
  uint32_t rate() const { return rate_; }

 private:
  static constexpr size_t kHeaderBytes = 44;
  // Takes in the frames written since the last read.
  void Read() {
    FILE* file = std::fopen(path_, "rb");
    if (file == nullptr) return;
    uint8_t chunk[65536];
    for (size_t n; std::fseek(file, static_cast<long>(read_), SEEK_SET) == 0 &&
                   (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      pending_.insert(pending_.end(), chunk, chunk + n);
      read_ += n;
    }
    std::fclose(file);
    if (frameBytes_ == 0) {
      if (pending_.size() < kHeaderBytes) return;
      uint16_t channels = 0;
      std::memcpy(&channels, &pending_[22], sizeof channels);
      std::memcpy(&rate_, &pending_[24], sizeof rate_);
      std::memcpy(&bits_, &pending_[34], sizeof bits_);
      if (channels == 0 || (bits_ != 16 && bits_ != 32)) return;
      frameBytes_ = size_t{channels} * bits_ / 8;
      pending_.erase(pending_.begin(), pending_.begin() + kHeaderBytes);
    }
    size_t at = 0;
    for (; at + frameBytes_ <= pending_.size(); at += frameBytes_) {
      // Wine hands ALSA 32-bit samples as floats, whatever the header says.
      if (bits_ == 16) {
        int16_t sample = 0;
        std::memcpy(&sample, &pending_[at], sizeof sample);
        levels_.push_back(sample);
      } else {
        float sample = 0;
        std::memcpy(&sample, &pending_[at], sizeof sample);
        levels_.push_back(sample * 32768.0);
      }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
  }
  const char* path_;
  size_t read_ = 0;
  std::vector<uint8_t> pending_;
  size_t frameBytes_ = 0;
  uint16_t bits_ = 0;
  uint32_t rate_ = 0;
  std::vector<double> levels_;
};

// Until the output holds kHeardAloneMs at the level; false, said why, at the deadline.
bool HeardAlone(Output& output, int16_t level, const char* which) {
  const auto begun = std::chrono::steady_clock::now();
  for (;;) {
    const long frames = output.FramesAt(level);
    if (output.rate() > 0 && frames >= static_cast<long>(output.rate() * kHeardAloneMs / 1000)) return true;
    if (std::chrono::steady_clock::now() - begun > kDeadline) {
      std::fprintf(stderr, "voices_probe: the %s effect was heard for %ld frames (%u a second), not %u ms, in %lld s\n",
                   which, frames, output.rate(), kHeardAloneMs, static_cast<long long>(kDeadline.count()));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 3;
  Output output(argv[1]);
  UseHostAudio(HostAudio());
  SoundDevice* device = nullptr;
  if (DirectSoundCreate(&device) != kOk) return 1;
  SoundBuffer* first = MakeLevel(device, kFirstLevel);
  SoundBuffer* second = MakeLevel(device, kSecondLevel);
  if (first == nullptr || second == nullptr) return 2;
  SetCurrentPosition(first, 0);
  Play(first, 0, 0, 0);
  if (!HeardAlone(output, kFirstLevel, "first")) return 4;
  SetCurrentPosition(second, 0);
  Play(second, 0, 0, 0);
  if (!HeardAlone(output, kSecondLevel, "second")) return 5;
  Release(device);
  return 0;
}
