#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "sound/sound.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Append16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void AppendId(Bytes& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk as a file holds it: id, size (the true one unless a lie is asked
// for), data, and a pad byte after odd-sized data.
Bytes Chunk(const char* id, const Bytes& data, int64_t claimedSize = -1) {
  Bytes out;
  AppendId(out, id);
  Append32(out, claimedSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimedSize));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}

Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool withExtraSize) {
  Bytes out;
  Append16(out, tag);
  Append16(out, channels);
  Append32(out, rate);
  Append32(out, rate * channels * bits / 8);
  Append16(out, static_cast<uint16_t>(channels * bits / 8));
  Append16(out, bits);
  if (withExtraSize) Append16(out, 0);
  return out;
}
Bytes Pcm16() { return Format(1, 1, 22050, 16, false); }

// RIFF WAVE around the given chunks; its size is the true one unless a lie is asked for.
Bytes Wave(const std::vector<Bytes>& chunks, int64_t claimedSize = -1) {
  Bytes form;
  AppendId(form, "WAVE");
  for (const Bytes& chunk : chunks) form.insert(form.end(), chunk.begin(), chunk.end());
  return Chunk("RIFF", form, claimedSize);
}

Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

const Bytes kSamples = {1, 2, 3, 4, 5, 6};
const Bytes kOddSamples = {9, 8, 7, 6, 5, 4, 3};

std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  // ctest runs each test in its own process, several at once: names of their own.
  std::string path = ::testing::TempDir() + "zorpa_sound_" + std::to_string(getpid()) + "_" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  return path;
}

// -1 where the system keeps no such list: a Windows build counts nothing here.
int OpenDescriptors() {
#ifdef _WIN32
  return -1;
#else
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
#endif
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { StartFresh(); }
  // A new machine and record, with the window the device belongs to.
  static void StartFresh() {
    HeadlessReset();
    game = GameState{};
    game.mainWindow = CreateWindowExA(kWindowTitle, kWindowTitle, kScreenWidth, kScreenHeight);
  }
  // Loads a file made from the given bytes into the slot.
  void Load(EffectSlot slot, const std::string& name, const Bytes& bytes) {
    LoadDirectSound(slot, WriteTempFile(name, bytes).c_str());
  }
};

}  // namespace

struct LoadCase {
  const char* name;
  Bytes file;
  const char* message;  // the box it gives, or null when it loads
  Bytes loaded;         // the buffer's bytes when it loads
};

TEST_F(SoundTest, LoaderAcceptsPcmAndRefusesBrokenFilesSoundFormatChunkFirst) {
  const Bytes fmt16 = Chunk("fmt ", Pcm16());
  const Bytes data = Chunk("data", kSamples);
  const Bytes info = Chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 0, 'z', 0});
  const std::vector<LoadCase> cases = {
      {"plain16", Wave({fmt16, data}), nullptr, kSamples},
      {"plain18", Wave({Chunk("fmt ", Format(1, 2, 44100, 16, true)), data}), nullptr, kSamples},
      {"between", Wave({fmt16, Chunk("junk", {1, 2, 3}), info, Chunk("fact", {1, 2, 3, 4, 5}), data}), nullptr,
       kSamples},
      {"odd_data", Wave({fmt16, Chunk("data", kOddSamples)}), nullptr, kOddSamples},
      {"list_first", Wave({info, fmt16, data}), "Error: LoadDirectSound mmioRead", {}},
      {"float", Wave({Chunk("fmt ", Format(3, 1, 44100, 32, true)), data}), "Error: LoadDirectSound mmioRead", {}},
      {"empty", {}, "Error: LoadDirectSound mmioRead", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "Error: LoadDirectSound mmioRead", {}},
      {"cut_in_format", Cut(Wave({fmt16, data}), 12 + 8 + 10), "Error: LoadDirectSound mmioRead", {}},
      {"no_data", Wave({fmt16, Chunk("junk", {1, 2})}), "Error: LoadDirectSound mmioRead", {}},
      {"cut_in_data_header", Cut(Wave({fmt16, data}), 12 + 24 + 4), "Error: LoadDirectSound mmioRead", {}},
      // Sizes that claim far more than is there: only the bytes present are taken.
      {"data_claims_4gib", Wave({fmt16, Chunk("data", kSamples, 0xFFFFFFFF)}, 0xFFFFFFFF), nullptr, kSamples},
      {"data_claims_more", Cut(Wave({fmt16, Chunk("data", kSamples, 600)}), 12 + 24 + 8 + 4), nullptr,
       Bytes(kSamples.begin(), kSamples.begin() + 4)},
      // A chunk that claims to run past the form hides whatever follows it.
      {"skip_past_end", Wave({fmt16, Chunk("junk", {1, 2}, 0x7FFFFFF0), data}), "Error: LoadDirectSound mmioRead", {}},
      // The form ends before the data chunk: data outside it is not the form's.
      {"form_too_short", Wave({fmt16, data}, 4 + 24), "Error: LoadDirectSound mmioRead", {}},
      {"no_channels",
       Wave({Chunk("fmt ", Format(1, 0, 22050, 16, false)), data}),
       "Error: LoadDirectSound CreateSoundBuffer",
       {}},
      {"empty_data", Wave({fmt16, Chunk("data", {})}), "Error: LoadDirectSound CreateSoundBuffer", {}},
      // At 1 Hz each byte is a second of sound: far past what one effect may hold.
      {"one_hz_64kib",
       Wave({Chunk("fmt ", Format(1, 1, 1, 8, false)), Chunk("data", Bytes(65536, 128))}),
       "Error: LoadDirectSound CreateSoundBuffer",
       {}},
      {"one_hz_short", Wave({Chunk("fmt ", Format(1, 1, 1, 8, false)), data}), nullptr, kSamples},
      // LongEffectsLoadAtAnyGrant: five minutes is the most one effect may last.
      {"one_hz_five_minutes", Wave({Chunk("fmt ", Format(1, 1, 1, 8, false)), Chunk("data", Bytes(300, 128))}), nullptr,
       Bytes(300, 128)},
      {"one_hz_past_five_minutes",
       Wave({Chunk("fmt ", Format(1, 1, 1, 8, false)), Chunk("data", Bytes(301, 128))}),
       "Error: LoadDirectSound CreateSoundBuffer",
       {}},
  };
  int descriptors = OpenDescriptors();
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    InitDirectSound();
    Load(EffectSlot::Spare, c.name, c.file);
    if (c.message == nullptr) {
      EXPECT_TRUE(HeadlessMessageBoxes().empty()) << HeadlessMessageBoxes()[0];
      ASSERT_NE(game.effectBuffers[0], nullptr);
      const Bytes* held = HeadlessSoundBytes(game.effectBuffers[0]);
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(*held, c.loaded);
    } else {
      EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{c.message});
      EXPECT_EQ(game.effectBuffers[0], nullptr);
    }
    // Every path out of the loader closes the file.
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST_F(SoundTest, MissingFileAndFolderAreReportedAsUnopenable) {
  InitDirectSound();
  LoadDirectSound(EffectSlot::Paddle, "no/such/folder/hit.wav");
  LoadDirectSound(EffectSlot::Level, ::testing::TempDir().c_str());
  EXPECT_EQ(HeadlessMessageBoxes(),
            (std::vector<std::string>{"Error: LoadDirectSound mmioOpen", "Error: LoadDirectSound mmioOpen"}));
  EXPECT_EQ(game.effectBuffers[static_cast<int>(EffectSlot::Paddle)], nullptr);
  EXPECT_EQ(game.effectBuffers[static_cast<int>(EffectSlot::Level)], nullptr);
}

TEST_F(SoundTest, WithoutADeviceFilesAreStillCheckedButNothingLoadsOrPlays) {
  HeadlessFailAudio(true);
  InitDirectSound();
  EXPECT_EQ(game.directSound, nullptr);
  const Bytes good = Wave({Chunk("fmt ", Pcm16()), Chunk("data", kSamples)});
  Load(EffectSlot::Brick1, "nodevice_good", good);
  LoadDirectSound(EffectSlot::Paddle, "no/such/hit.wav");
  Load(EffectSlot::PowerUp, "nodevice_float", Wave({Chunk("fmt ", Format(3, 1, 8000, 32, false))}));
  EXPECT_EQ(HeadlessMessageBoxes(),
            (std::vector<std::string>{"Error: InitDirectSound DirectSoundCreate", "Error: LoadDirectSound mmioOpen",
                                      "Error: LoadDirectSound mmioRead"}));
  for (SoundBuffer* buffer : game.effectBuffers) EXPECT_EQ(buffer, nullptr);
  PlayEffect(EffectSlot::Brick1);
  EXPECT_TRUE(HeadlessPlays().empty());
}

// Refused with no window to belong to, or by the system itself (a host whose
// device opens in one step and takes the window in another, as DirectSound's
// does): the box names that step, not the device's creation.
TEST_F(SoundTest, RefusedCooperativeLevelIsReportedAndTheDeviceStillServes) {
  HostAudioCalls refusing = *HostAudio();
  refusing.cooperate = [] { return false; };
  for (bool byTheSystem : {false, true}) {
    SCOPED_TRACE(byTheSystem ? "refused by the system" : "no window");
    StartFresh();
    Window* window = game.mainWindow;
    if (byTheSystem) UseHostAudio(&refusing);
    else game.mainWindow = nullptr;
    InitDirectSound();
    game.mainWindow = window;
    EXPECT_EQ(HeadlessMessageBoxes(), std::vector<std::string>{"Error: InitDirectSound SetCooperativeLevel"});
    ASSERT_NE(game.directSound, nullptr);
    Load(EffectSlot::Brick1, "cooperative", Wave({Chunk("fmt ", Pcm16()), Chunk("data", kSamples)}));
    EXPECT_NE(game.effectBuffers[1], nullptr);
    UseHostAudio(HostAudio());
  }
}

class PlayEffectTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    InitDirectSound();
    // Every slot gets its own file, even the two the game leaves empty, so an
    // ignored slot cannot pass merely for having nothing in it.
    for (int slot = 0; slot < kEffectSlots; ++slot) {
      if (slot == static_cast<int>(EffectSlot::Level)) continue;  // left empty on purpose
      Bytes samples = {static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(slot), 0};
      Load(static_cast<EffectSlot>(slot), "slot" + std::to_string(slot),
           Wave({Chunk("fmt ", Pcm16()), Chunk("data", samples)}));
    }
    ASSERT_TRUE(HeadlessMessageBoxes().empty());
  }
  const SoundBuffer* Buffer(int slot) { return game.effectBuffers[slot]; }
};

TEST_F(PlayEffectTest, UnusedAndOutOfRangeSlotsAndEmptySlotsAreSilent) {
  ASSERT_NE(Buffer(8), nullptr);
  ASSERT_NE(Buffer(9), nullptr);
  for (int slot : {8, 9, -1, 13, 1000, INT32_MIN}) PlayEffect(static_cast<EffectSlot>(slot));
  PlayEffect(EffectSlot::Level);
  EXPECT_TRUE(HeadlessPlays().empty());
}

TEST_F(PlayEffectTest, PlaysEverySoundingSlotAtTheCurrentFrame) {
  const int sounding[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11};
  for (int slot : sounding) PlayEffect(static_cast<EffectSlot>(slot));
  ASSERT_EQ(HeadlessPlays().size(), std::size(sounding));
  for (size_t i = 0; i < std::size(sounding); ++i) {
    EXPECT_EQ(HeadlessPlays()[i].buffer, Buffer(sounding[i]));
    EXPECT_EQ(HeadlessPlays()[i].frame, HeadlessFramesPresented());
  }
}

TEST_F(PlayEffectTest, ReplayRestartsFromTheBeginningAndOthersPlayAlongside) {
  SoundBuffer* brick = game.effectBuffers[1];
  SetCurrentPosition(brick, 2);  // as if partway through
  PlayEffect(EffectSlot::Brick1);
  PlayEffect(EffectSlot::Paddle);
  SetCurrentPosition(brick, 4);
  PlayEffect(EffectSlot::Brick1);
  const std::vector<HeadlessPlay>& plays = HeadlessPlays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].buffer, Buffer(1));
  EXPECT_EQ(plays[1].buffer, Buffer(11));
  EXPECT_EQ(plays[2].buffer, Buffer(1));
  for (const HeadlessPlay& play : plays) EXPECT_EQ(play.position, 0u);
}
