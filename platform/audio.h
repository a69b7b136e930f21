// The sound device and its effect buffers. The SDL backend mixes into one audio
// output; the headless backend records every Play for tests.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint16_t WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
struct WaveFormat {  // the 18-byte format record of a WAVE file
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

struct SoundBufferDesc {
  uint32_t size = 36;
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  uint32_t reserved = 0;
  const WaveFormat* format = nullptr;
};

struct SoundDevice;
struct SoundBuffer;

// Start-up: the default output. Fails when no audio output can be opened.
HRESULT DirectSoundCreate(SoundDevice** device);
HRESULT SetCooperativeLevel(SoundDevice* device, Window* window, uint32_t level);
// A buffer of desc->bufferBytes bytes in desc->format.
HRESULT CreateSoundBuffer(SoundDevice* device, const SoundBufferDesc* desc, SoundBuffer** buffer);
// One writable region covering the buffer (the second is always empty).
HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t flags);
// Commits the bytes: they are converted once here to the output's format.
HRESULT Unlock(SoundBuffer* buffer, void* region1, uint32_t size1, void* region2, uint32_t size2);
HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position);
// Plays once from the current position, mixed with whatever else plays. Never
// waits or allocates.
HRESULT Play(SoundBuffer* buffer, uint32_t reserved1, uint32_t priority, uint32_t flags);
HRESULT Release(SoundDevice* device);

// Both backends accept the same buffers: PCM (tag 1) of 8, 16 or 32 bits per
// sample, 1 to 8 channels, 1 Hz to 384 kHz, a size of at least one byte, and
// at most kMaxEffectBytes both as loaded and once converted to 16-bit samples
// at the output's rate and channels. CreateSoundBuffer fails for anything
// else, so an unplayable file is reported at load time instead of staying
// silent, and no file can make the output hold more than that for one effect.
bool IsPlayableSoundFormat(const WaveFormat* format, uint32_t bufferBytes, uint32_t outputRate,
                           uint32_t outputChannels);

// OddSoundsLoadOrAreRefused: 16 MiB, a memory bound whatever rate and
// channels the output takes; over 90 seconds at 44.1 kHz stereo, where the
// game's effects last under one.
constexpr uint64_t kMaxEffectBytes = uint64_t{16} * 1024 * 1024;
// The output both backends ask for; the SDL one may be granted another.
constexpr uint32_t kPreferredOutputRate = 44100;
constexpr uint32_t kPreferredOutputChannels = 2;

// The bytes of 16-bit samples that bufferBytes in format become at the
// output's rate and channels (whole source frames only, rounded up).
uint64_t ConvertedSoundBytes(const WaveFormat& format, uint32_t bufferBytes, uint32_t outputRate,
                             uint32_t outputChannels);

// The Lock both backends give: one region, straight into the buffer's own bytes.
HRESULT LockBufferBytes(std::vector<uint8_t>* bytes, uint32_t offset, uint32_t count, void** region1, uint32_t* size1,
                        void** region2, uint32_t* size2);
