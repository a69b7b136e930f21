// Sound on DirectSound: one device at the normal cooperative level, and one
// looping secondary buffer that a thread of the host keeps filled a few
// milliseconds ahead of the play cursor with what the shared mixer gives.
// DirectSoundCreate is imported from DSOUND.dll by its ordinal, 1
// (dsound_ordinal.def.in).
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/win32/win32_native.h"
// DirectSound's header builds on <windows.h> and <mmsystem.h>.
#include <dsound.h>

namespace {

// The buffer holds this many blocks of this length; the thread keeps at most
// kBlocksAhead of them written ahead of the play cursor, so an effect starts
// within about that long of its Play, and a late wake-up of the thread still
// finds sound to play.
constexpr DWORD kBlockMs = 10;
constexpr DWORD kBlocks = 10;
constexpr DWORD kBlocksAhead = 4;
constexpr WORD kBitsPerSample = 16;

struct SoundState {
  LPDIRECTSOUND device = nullptr;
  LPDIRECTSOUNDBUFFER stream = nullptr;
  Win32MixFrames mix = nullptr;
  std::thread feeder;
  std::atomic<bool> stopping{false};
  DWORD bufferBytes = 0;
  DWORD blockBytes = 0;
  DWORD written = 0;  // where the next write goes, in bytes
  WORD frameBytes = 0;
};

SoundState sound;

void WriteRegion(void* region, DWORD bytes) {
  if (region != nullptr && bytes > 0) sound.mix(static_cast<int16_t*>(region), bytes / sizeof(int16_t));
}

// Writes up to kBlocksAhead blocks ahead of the play cursor, and no further:
// the bytes between the play and write cursors are DirectSound's.
void FillAhead() {
  DWORD play = 0, safe = 0;
  if (sound.stream->GetCurrentPosition(&play, &safe) != DS_OK) return;
  const DWORD ahead = (sound.written + sound.bufferBytes - play) % sound.bufferBytes;
  const DWORD wanted = kBlocksAhead * sound.blockBytes;
  // A write cursor that fell behind the play cursor (a long stall) starts
  // again just past DirectSound's own part.
  const DWORD owned = (safe + sound.bufferBytes - play) % sound.bufferBytes;
  if (ahead < owned || ahead > wanted + sound.blockBytes) sound.written = safe;
  const DWORD now = (sound.written + sound.bufferBytes - play) % sound.bufferBytes;
  if (now >= wanted) return;
  DWORD bytes = (wanted - now) / sound.frameBytes * sound.frameBytes;
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (bytes == 0 || sound.stream->Lock(sound.written, bytes, &first, &firstBytes, &second, &secondBytes, 0) != DS_OK)
    return;
  WriteRegion(first, firstBytes);
  WriteRegion(second, secondBytes);
  sound.stream->Unlock(first, firstBytes, second, secondBytes);
  sound.written = (sound.written + firstBytes + secondBytes) % sound.bufferBytes;
}

void FeedStream() {
  while (!sound.stopping.load(std::memory_order_acquire)) {
    FillAhead();
    Sleep(kBlockMs / 2);
  }
}

}  // namespace

bool OpenDirectSoundStream(uint32_t rate, uint32_t channels, Win32MixFrames mix) {
  if (sound.device != nullptr || mix == nullptr) return sound.device != nullptr;
  if (DirectSoundCreate(nullptr, &sound.device, nullptr) != DS_OK) {
    sound.device = nullptr;
    return false;
  }
  HWND window = GameWin32Window() != nullptr ? GameWin32Window() : GetDesktopWindow();
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = kBitsPerSample;
  format.nBlockAlign = static_cast<WORD>(channels * kBitsPerSample / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  sound.frameBytes = format.nBlockAlign;
  sound.blockBytes = rate * kBlockMs / 1000 * format.nBlockAlign;
  sound.bufferBytes = kBlocks * sound.blockBytes;
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  // No focus flag: as for every effect of the game, the sound is the window's
  // and falls silent while another program has the keyboard.
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = sound.bufferBytes;
  desc.lpwfxFormat = &format;
  if (sound.device->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK ||
      sound.device->CreateSoundBuffer(&desc, &sound.stream, nullptr) != DS_OK) {
    if (sound.stream != nullptr) sound.stream->Release();
    sound.stream = nullptr;
    sound.device->Release();
    sound.device = nullptr;
    return false;
  }
  // The whole buffer starts silent; the mixer gives silence until the game's
  // device is open.
  void* region = nullptr;
  DWORD bytes = 0;
  if (sound.stream->Lock(0, sound.bufferBytes, &region, &bytes, nullptr, nullptr, 0) == DS_OK) {
    std::memset(region, 0, bytes);
    sound.stream->Unlock(region, bytes, nullptr, 0);
  }
  sound.mix = mix;
  sound.written = 0;
  sound.stopping.store(false, std::memory_order_release);
  sound.stream->Play(0, 0, DSBPLAY_LOOPING);
  sound.feeder = std::thread(FeedStream);
  return true;
}

void CloseDirectSoundStream() {
  if (sound.device == nullptr) return;
  sound.stopping.store(true, std::memory_order_release);
  if (sound.feeder.joinable()) sound.feeder.join();
  sound.stream->Stop();
  sound.stream->Release();
  sound.stream = nullptr;
  sound.device->Release();
  sound.device = nullptr;
}
