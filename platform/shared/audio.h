// The sound device and its effect buffers, and below them the seam to a host's
// audio output. Buffers, play, restart and mixing are shared code: each buffer
// is converted once, when the game commits it, to the mixer's own format, and
// the host's output pulls the mix converted to whatever it was granted. A host
// whose system mixes effects itself plays each buffer on a voice of its own.
#pragma once
#include <cstddef>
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

// Start-up: the host's default output (HostAudioCalls). Fails when no host was
// given or it has no output. While open, a second call gives the same device.
HRESULT DirectSoundCreate(SoundDevice** device);
HRESULT SetCooperativeLevel(SoundDevice* device, Window* window, uint32_t level);
// A buffer of desc->bufferBytes bytes in desc->format, refused when
// IsPlayableSoundFormat says no; at most kMaxVoices on one open device.
constexpr int kMaxVoices = 64;
HRESULT CreateSoundBuffer(SoundDevice* device, const SoundBufferDesc* desc, SoundBuffer** buffer);
// One writable region covering the buffer (the second is always empty).
HRESULT Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
             uint32_t* size2, uint32_t flags);
// Commits the bytes: they are converted once here to the mixer's format.
HRESULT Unlock(SoundBuffer* buffer, void* region1, uint32_t size1, void* region2, uint32_t size2);
HRESULT SetCurrentPosition(SoundBuffer* buffer, uint32_t position);
// Plays once from the current position, mixed with whatever else plays; a
// buffer already playing starts again from there. Taken up at the mixer's next
// pull; never waits or allocates.
HRESULT Play(SoundBuffer* buffer, uint32_t reserved1, uint32_t priority, uint32_t flags);
// Closes the output. Buffers made on it stay safe to use but are never heard.
HRESULT Release(SoundDevice* device);

// The mixer's own format: every committed buffer is converted to 16-bit
// samples at this rate and these channels, whatever output the host was
// granted, so an effect's memory never depends on the device.
constexpr uint32_t kMixRate = 44100;
constexpr uint32_t kMixChannels = 2;

// OddSoundsLoadOrAreRefused: the buffers CreateSoundBuffer accepts. PCM (tag
// 1) of 8, 16 or 32 bits per sample, 1 to 8 channels, 1 Hz to 384 kHz, a size
// of at least one byte and at most kMaxEffectBytes, lasting at most
// kMaxEffectSeconds. Anything else fails at creation, so an unplayable file is
// reported at load time instead of staying silent.
bool IsPlayableSoundFormat(const WaveFormat* format, uint32_t bufferBytes);

// LongEffectsLoadAtAnyGrant: five minutes, far beyond the game's effects
// (under a second each). Converted to the mixer's format that is at most
// kMaxConvertedEffectBytes (50.5 MiB), at any output.
constexpr uint32_t kMaxEffectSeconds = 300;
// A memory bound on the bytes as loaded: five minutes of 48 kHz stereo 16-bit
// fits.
constexpr uint64_t kMaxEffectBytes = uint64_t{64} * 1024 * 1024;
constexpr uint64_t kMaxConvertedEffectBytes = uint64_t{kMaxEffectSeconds} * kMixRate * kMixChannels * sizeof(int16_t);

// The PCM format record of samples of `bitsPerSample` bits in `channels`
// channels at `samplesPerSec`, its block size and byte rate filled in.
WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);

// The bytes of 16-bit samples that bufferBytes in format become at the
// output's rate and channels (whole source frames only, rounded up).
uint64_t ConvertedSoundBytes(const WaveFormat& format, uint32_t bufferBytes, uint32_t outputRate,
                             uint32_t outputChannels);

// --- The host's side ---

// What the host's output was granted. Any rate from 1 Hz to 384 kHz and 1 to
// 8 channels; the mixer converts to it as it is pulled.
struct AudioGrant {
  uint32_t rate = kMixRate;
  uint32_t channels = kMixChannels;
};
constexpr uint32_t kMaxOutputRate = 384000;
constexpr uint32_t kMaxOutputChannels = 8;

// A host's audio output, handed to UseHostAudio before the game creates the
// sound device. The host only opens an output, pulls mixed frames from it
// (PullMixedFrames, on whatever thread its output runs) and closes it; or,
// with voices, plays each buffer on one of its own.
// A host whose system mixes effects itself gives each buffer a voice of its
// own instead of pulling the shared mix. Every call comes on the game thread,
// only for a buffer CreateSoundBuffer accepted, while the device is open.
struct AudioVoices {
  // CreateSoundBuffer: a voice of `bytes` bytes in `format`; null when the
  // system refuses it (the buffer is then offered again converted to the
  // mixer's format, and fails only when that is refused too).
  void* (*create)(const WaveFormat& format, uint32_t bytes);
  // Unlock: the voice's whole contents, `bytes` bytes in its format.
  bool (*fill)(void* voice, const uint8_t* bytes, uint32_t size);
  // Play: once from this byte position, mixed with the other voices by the
  // system; a voice already playing starts again from there.
  bool (*play)(void* voice, uint32_t position);
  // Release of the device: every voice made on it.
  void (*release)(void* voice);
};

struct HostAudioCalls {
  // DirectSoundCreate: opens the default output, asking for kMixRate and
  // kMixChannels of 16-bit samples, and fills in what it was granted. False
  // when there is no output. The host may start pulling before this returns;
  // it then hears silence until the device is open.
  bool (*open)(AudioGrant* granted);
  // Release: stops pulling and closes. Once it returns, no PullMixedFrames
  // runs for this output.
  void (*close)();
  // Told of every Play on the game thread, with the byte position it plays
  // from (the headless host records them for tests). May be null.
  void (*played)(const SoundBuffer* buffer, uint32_t position);
  // When given, each buffer plays on a voice of its own (AudioVoices) and
  // nothing is mixed or pulled. May be null.
  const AudioVoices* voices = nullptr;
  // SetCooperativeLevel, on an open output: gives it to the game's window;
  // false when the system refuses. May be null: nothing to ask for.
  bool (*cooperate)() = nullptr;
};
// Kept by pointer; the host's record lives as long as the process. Until a
// host is given, DirectSoundCreate fails as with no output.
void UseHostAudio(const HostAudioCalls* host);

// The host's output asks for the next mixed frames: samples 16-bit values,
// interleaved in the granted channels, every playing effect added with
// saturation. Silence while the device is not open, and in a partial frame at
// the end. Never allocates and never waits for the game thread beyond the
// moment it takes to hand over a committed buffer.
void PullMixedFrames(int16_t* out, size_t samples);

// --- For tests and the headless host ---

// The bytes a buffer holds once committed by Unlock; null before, or for no buffer.
const std::vector<uint8_t>* CommittedSoundBytes(const SoundBuffer* buffer);
// The format the buffer was made with (null for no buffer).
const WaveFormat* SoundBufferFormat(const SoundBuffer* buffer);
// Closes the output if it is open, as Release does. Buffers stay valid.
void CloseSoundOutput();
// Frees every buffer made so far and closes the output. Only for a caller that
// holds none of them any more: a loader fed millions of files would otherwise
// keep every one.
void FreeAllSoundBuffers();
