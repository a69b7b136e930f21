// Sound files of odd rates, widths and sizes through the real SDL output, each
// in a child process with a limit on its memory: every one loads or is
// refused at CreateSoundBuffer, and none ends the process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/shared/audio.h"
#include "platform/shared/riff.h"

namespace {

// A sanitizer build reserves terabytes of address space for its shadow
// memory, so it cannot run under an address-space limit: there the cases
// run without one (what is refused is still refused before allocating).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
// The SDL library, its threads' stacks and arenas take a few hundred MiB of
// address space before any sound; a conversion sized by its worst case (one
// 1 Hz file asked for gigabytes) does not fit.
constexpr rlim_t kAddressSpaceLimit = rlim_t{1} << 30;

enum Outcome { kLoads = 0, kRefused = 1 };
constexpr int kBrokenFile = 2;
constexpr int kOtherFailure = 3;

struct OddSound {
  const char* name;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint64_t dataBytes;  // written as zero bytes, sparse in the file
  Outcome outcome;
};

void Put16(FILE* file, uint16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  fwrite(bytes, 1, 2, file);
}
void Put32(FILE* file, uint32_t value) {
  Put16(file, static_cast<uint16_t>(value));
  Put16(file, static_cast<uint16_t>(value >> 16));
}

// A WAVE file with an 18-byte format record; the data is a hole in the file,
// so even hundreds of megabytes cost no disk.
bool WriteSparseWave(const std::string& path, const OddSound& sound) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const uint32_t formatBytes = 18;
  fwrite("RIFF", 1, 4, file);
  Put32(file, static_cast<uint32_t>(4 + 8 + formatBytes + 8 + sound.dataBytes));
  fwrite("WAVEfmt ", 1, 8, file);
  Put32(file, formatBytes);
  uint16_t block = static_cast<uint16_t>(sound.channels * sound.bits / 8);
  Put16(file, WAVE_FORMAT_PCM);
  Put16(file, sound.channels);
  Put32(file, sound.rate);
  Put32(file, sound.rate * block);
  Put16(file, block);
  Put16(file, sound.bits);
  Put16(file, 0);
  fwrite("data", 1, 4, file);
  Put32(file, static_cast<uint32_t>(sound.dataBytes));
  bool ok = fflush(file) == 0 && ftruncate(fileno(file), ftello(file) + static_cast<off_t>(sound.dataBytes)) == 0;
  return fclose(file) == 0 && ok;
}

// What the game's loader does with a file, on the real output.
int LoadOnTheRealOutput(const char* path) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  UseHostAudio(HostAudio());  // as the window would on opening
  SoundDevice* device = nullptr;
  if (DirectSoundCreate(&device) != kOk) return kOtherFailure;
  RiffFile* file = mmioOpenA(path, nullptr, MMIO_ALLOCBUF);
  if (file == nullptr) return kBrokenFile;
  RiffChunk wave, format, data;
  wave.formType = MakeFourCC('W', 'A', 'V', 'E');
  data.id = MakeFourCC('d', 'a', 't', 'a');
  WaveFormat record;
  if (mmioDescend(file, &wave, nullptr, MMIO_FINDRIFF) != kRiffOk || mmioDescend(file, &format, &wave, 0) != kRiffOk ||
      mmioRead(file, &record, sizeof record) != sizeof record || mmioAscend(file, &format, 0) != kRiffOk ||
      mmioDescend(file, &data, &wave, MMIO_FINDCHUNK) != kRiffOk) {
    return kBrokenFile;
  }
  SoundBufferDesc desc;
  desc.flags = DSBCAPS_CTRLVOLUME;
  desc.bufferBytes = data.size;
  desc.format = &record;
  SoundBuffer* buffer = nullptr;
  if (CreateSoundBuffer(device, &desc, &buffer) != kOk) return kRefused;
  void* region1 = nullptr;
  void* region2 = nullptr;
  uint32_t size1 = 0;
  uint32_t size2 = 0;
  if (Lock(buffer, 0, data.size, &region1, &size1, &region2, &size2, 0) != kOk) return kOtherFailure;
  if (mmioRead(file, region1, size1) != size1) return kOtherFailure;
  if (Unlock(buffer, region1, size1, region2, size2) != kOk) return kOtherFailure;
  SetCurrentPosition(buffer, 0);
  Play(buffer, 0, 0, 0);
  mmioClose(file, 0);
  Release(device);
  return kLoads;
}

constexpr uint64_t kMiB = 1024 * 1024;

TEST(SdlAudioOddFiles, OddSoundsLoadOrAreRefusedAndNoneAborts) {
  const OddSound sounds[] = {
      {"1 Hz, 64 KiB", 1, 1, 8, 65536, kRefused},
      {"1 Hz, 8 KiB", 1, 1, 8, 8192, kRefused},
      {"1 Hz, a few seconds", 1, 1, 8, 6, kLoads},
      {"8 kHz, one second", 1, 8000, 16, 16000, kLoads},
      {"384 kHz stereo, one second", 2, 384000, 16, 384000 * 4, kLoads},
      {"384 kHz, 8 channels of 32 bits, two seconds", 8, 384000, 32, 384000 * 64, kLoads},
      {"384 kHz, 8 channels of 32 bits, six seconds: more bytes than a sound may hold", 8, 384000, 32, 384000 * 192,
       kRefused},
      {"8 channels, half a second", 8, 44100, 16, 44100 * 8, kLoads},
      {"32-bit stereo, half a second", 2, 44100, 32, 44100 * 4, kLoads},
      {"11025 Hz, 20 MB", 1, 11025, 8, 20000000, kRefused},
      {"16 MiB at the output's own format", 2, 44100, 16, 16 * kMiB, kLoads},
      {"96 s of 16-bit mono", 1, 44100, 16, 96 * 44100 * 2, kLoads},
      {"five minutes of 16-bit stereo", 2, 44100, 16, 300 * 44100 * 4, kLoads},
      {"a frame over five minutes", 2, 44100, 16, (300 * 44100 + 1) * 4, kRefused},
      {"a data chunk of 300 MB", 2, 44100, 16, 300000000, kRefused},
  };
  const std::string path = ::testing::TempDir() + "zorpa_odd_" + std::to_string(getpid()) + ".wav";
  for (const OddSound& sound : sounds) {
    SCOPED_TRACE(sound.name);
    ASSERT_TRUE(WriteSparseWave(path, sound));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(60);
      if (kCanLimitMemory) {
        rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kOtherFailure);
      }
      _exit(LoadOnTheRealOutput(path.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), sound.outcome);
  }
  remove(path.c_str());
}

}  // namespace
