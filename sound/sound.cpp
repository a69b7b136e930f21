// The sound device, WAV loading into effect buffers, and effect playback.
#include "sound/sound.h"

#include "core/system.h"
#include "platform/shared/audio.h"
#include "platform/shared/riff.h"

namespace {

constexpr uint32_t kWaveForm = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kDataChunk = MakeFourCC('d', 'a', 't', 'a');
constexpr uint32_t kSoundBufferDescSize = 36;

// The two slots between the brick sounds and the power-up sound have no file;
// everything outside the table is no slot at all.
bool IsPlayableSlot(int32_t slot) {
  bool inTable = slot >= static_cast<int32_t>(EffectSlot::Spare) && slot <= static_cast<int32_t>(EffectSlot::Level);
  bool unused = slot > static_cast<int32_t>(EffectSlot::Brick7) && slot < static_cast<int32_t>(EffectSlot::PowerUp);
  return inTable && !unused;
}

// Fills the new buffer straight from the file, region by region as Lock gives them.
void FillSoundBuffer(RiffFile* file, SoundBuffer* buffer, uint32_t dataSize) {
  void* region1 = nullptr;
  void* region2 = nullptr;
  uint32_t size1 = 0;
  uint32_t size2 = 0;
  if (Lock(buffer, 0, dataSize, &region1, &size1, &region2, &size2, 0) != kOk) return;
  if (region1 != nullptr) mmioRead(file, region1, size1);
  if (region2 != nullptr) mmioRead(file, region2, size2);
  Unlock(buffer, region1, size1, region2, size2);
}

// Quitting lets the device go; its effect buffers go with the process.
void ReleaseSound() {
  if (game.directSound != nullptr) Release(game.directSound);
  game.directSound = nullptr;
}

}  // namespace

void InitDirectSound() {
  SetDeviceRelease(DeviceRelease::Sound, ReleaseSound);
  if (DirectSoundCreate(&game.directSound) != kOk) {
    game.directSound = nullptr;  // no device: loading and shutdown then leave it alone
    ShowError("InitDirectSound DirectSoundCreate");
    return;
  }
  if (SetCooperativeLevel(game.directSound, game.mainWindow, DSSCL_NORMAL) != kOk) {
    ShowError("InitDirectSound SetCooperativeLevel");
  }
}

void LoadDirectSound(EffectSlot slot, const char* fileName) {
  int32_t index = static_cast<int32_t>(slot);
  if (index < 0 || index >= kEffectSlots) return;

  RiffFile* file = mmioOpenA(fileName, nullptr, MMIO_ALLOCBUF);
  if (file == nullptr) {
    ShowError("LoadDirectSound mmioOpen");
    return;
  }

  RiffChunk wave;
  wave.formType = kWaveForm;
  mmioDescend(file, &wave, nullptr, MMIO_FINDRIFF);

  // SoundFormatChunkFirst: whatever comes first in the form is taken as the
  // format record; a failed search leaves the reader at the end of the file,
  // so the read below fails.
  RiffChunk formatChunk;
  mmioDescend(file, &formatChunk, &wave, 0);
  WaveFormat format;
  if (mmioRead(file, &format, sizeof format) != sizeof format || format.formatTag != WAVE_FORMAT_PCM) {
    ShowError("LoadDirectSound mmioRead");
    mmioClose(file, 0);
    return;
  }
  mmioAscend(file, &formatChunk, 0);

  // Without a data chunk there is no size to make a buffer from; the file is
  // as unreadable as one with a bad format record.
  RiffChunk data;
  data.id = kDataChunk;
  if (mmioDescend(file, &data, &wave, MMIO_FINDCHUNK) != kRiffOk) {
    ShowError("LoadDirectSound mmioRead");
    mmioClose(file, 0);
    return;
  }

  // With no device the file has still been checked, but there is nowhere to put it.
  if (game.directSound == nullptr) {
    mmioClose(file, 0);
    return;
  }

  SoundBufferDesc desc;
  desc.size = kSoundBufferDescSize;
  desc.flags = DSBCAPS_CTRLVOLUME;
  desc.bufferBytes = data.size;  // already cut down by the reader to the bytes the file holds
  desc.reserved = 0;
  desc.format = &format;
  if (CreateSoundBuffer(game.directSound, &desc, &game.effectBuffers[index]) != kOk) {
    game.effectBuffers[index] = nullptr;
    ShowError("LoadDirectSound CreateSoundBuffer");
    mmioClose(file, 0);
    return;
  }
  FillSoundBuffer(file, game.effectBuffers[index], data.size);
  mmioClose(file, 0);
}

void PlayEffect(EffectSlot slot) {
  int32_t index = static_cast<int32_t>(slot);
  if (!IsPlayableSlot(index)) return;
  SoundBuffer* buffer = game.effectBuffers[index];
  if (buffer == nullptr) return;
  SetCurrentPosition(buffer, 0);
  Play(buffer, 0, 0, 0);
}
