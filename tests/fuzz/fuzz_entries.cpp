#include "tests/fuzz/fuzz_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "platform/shared/bmp.h"
#include "platform/shared/sound_convert.h"
#include "platform/shared/surface.h"
#include "play/level.h"
#include "play/play_tick.h"
#include "render/display.h"
#include "screens/game_over.h"
#include "screens/help.h"
#include "screens/high_score_table.h"
#include "screens/high_scores.h"
#include "sound/sound.h"
#include "tests/soak/soak.h"

namespace {

constexpr const char* kBitmapFile = "gfx/fuzz.bmp";
constexpr const char* kWaveFile = "sounds/fuzz.wav";
constexpr int32_t kFuzzLevel = 1;
constexpr const char* kMapFile = "maps/1.map";
constexpr const char* kHelpFile = "maps/help.file";

constexpr int kLetterSheetWidth = 752;
constexpr int kLetterSheetHeight = 80;
constexpr int kNumberSheetWidth = 40;
constexpr int kNumberSheetHeight = 80;

// The sizes at which the game loads its pictures; each input is tried at one.
// The two big ones go through the same stretching as the small ones but cost
// a hundred times more, so they are picked only now and then.
struct PictureSize {
  int width;
  int height;
};
constexpr PictureSize kPictureSizes[] = {{32, 32}, {40, 80}, {64, 160}, {8, 8}, {64, 16}, {18, 32}};
constexpr PictureSize kBigPictureSizes[] = {{640, 480}, {752, 80}};
constexpr uint32_t kBigPictureOneIn = 64;

// Scores a finished game may carry into the table, the extremes included.
constexpr int32_t kFinalScores[] = {0, 1, 500, 1000000, INT32_MAX, INT32_MIN, -1, 123456};

constexpr const char* kSoundMessages[] = {
    "Error: LoadDirectSound mmioOpen",
    "Error: LoadDirectSound mmioRead",
    "Error: LoadDirectSound CreateSoundBuffer",
};

constexpr char kTableEnd[] = "\xA9\r\n";
// Names the game types are made of these characters only (never a space).
constexpr int kLowestNameChar = 33;
constexpr int kHighestNameChar = 124;

std::filesystem::path startFolder;
std::filesystem::path scratchFolder;
bool prepared = false;
// The visible surface, held here while the record each input starts from has none.
Surface* heldFrontSurface = nullptr;
// The record as it stands after the devices came up; every input starts from it.
GameState preparedGame;

// A cheap spread of the input, to pick sizes and scores without taking bytes
// away from what the reader sees.
uint32_t HashInput(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// A few dozen bytes of run-length data may declare a picture of up to the
// reader's limit of 16 Mi pixels, which it rightly decodes; each such input
// costs a hundred thousand ordinary ones. Headers asking for more than this
// are skipped, unless they ask for more than the limit and are refused at once.
constexpr int64_t kCostlyPicturePixels = int64_t{1} << 20;
constexpr size_t kInfoSizeOffset = 14;
constexpr size_t kWidthOffset = 18;

int64_t ReadSigned32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool IsCostlyPicture(const uint8_t* data, size_t size) {
  if (size < kWidthOffset + 8) return false;
  bool core = ReadSigned32(data + kInfoSizeOffset) == 12;
  int64_t width = core ? (data[18] | data[19] << 8) : ReadSigned32(data + kWidthOffset);
  int64_t height = core ? (data[20] | data[21] << 8) : ReadSigned32(data + kWidthOffset + 4);
  int64_t pixels = (width < 0 ? -width : width) * (height < 0 ? -height : height);
  return pixels > kCostlyPicturePixels && pixels <= kMaxBitmapPixels;
}

bool WriteInput(const char* path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && ok;
}

std::string ReadWhole(const char* path) {
  std::string bytes;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  fclose(file);
  return bytes;
}

Surface* MakeSheet(int width, int height) {
  Surface* surface = CreatePlainSurface(game.directDraw, width, height);
  if (surface == nullptr) return nullptr;
  for (size_t i = 0; i < surface->pixels.size(); ++i) surface->pixels[i] = static_cast<uint16_t>(i | 1);
  ColorKey key{0, 0};
  SetColorKey(surface, DDCKEY_SRCBLT, &key);
  return surface;
}

// Each input starts with no message boxes recorded.
void StartInput() {
  game = preparedGame;
  HeadlessForgetMessageBoxes();
  HeadlessFailAudio(false);
}

size_t NewBoxes() { return HeadlessMessageBoxes().size(); }
const std::string& LastBox() { return HeadlessMessageBoxes().back(); }

bool IsTerminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

// The bytes InsertHighScore must leave: the old table with the new entry at
// its place, in the format the game writes.
std::string ExpectedTable(const HighScoreEntry old[kHighScorePlaces], const char* name, int32_t score, int32_t place) {
  HighScoreEntry table[kHighScorePlaces];
  memcpy(table, old, sizeof table);
  for (int32_t q = kHighScorePlaces - 1; q >= place; --q) table[q] = table[q - 1];
  snprintf(table[place - 1].name, sizeof table[place - 1].name, "%s", name);
  table[place - 1].score = score;
  std::string bytes;
  for (const HighScoreEntry& entry : table) {
    char line[64];
    snprintf(line, sizeof line, "%.*s %d\r\n", kHighScoreNameSize - 1, entry.name, entry.score);
    bytes += line;
  }
  return bytes + kTableEnd;
}

const char* CheckTableNames(const HighScoreEntry table[kHighScorePlaces]) {
  for (int32_t place = 0; place < kHighScorePlaces; ++place) {
    if (!IsTerminated(table[place].name, sizeof table[place].name)) return "a table name has no end mark";
  }
  return nullptr;
}

// Types a short name through the name-entry keys and commits it.
void TypeName(uint32_t hash) {
  for (int i = 0; i < 3; ++i) TranslateKey('A' + static_cast<int32_t>((hash >> (5 * i)) % 26));
  TranslateKey(VK_RETURN);
}

}  // namespace

bool PrepareFuzzFolder() {
  if (prepared) return true;
  startFolder = std::filesystem::current_path();
  // A memory-backed folder keeps the table's flush to disk from slowing every run.
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/zorpa-fuzz-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) return false;
  scratchFolder = pattern;
  std::filesystem::current_path(scratchFolder);
  for (const char* folder : {"gfx", "sounds", "maps"}) std::filesystem::create_directory(folder);
  // Every level plays the map of the input, so skipping levels goes on playing it.
  for (int32_t level = kFuzzLevel + 1; level <= kLastLevel; ++level) {
    std::filesystem::create_symlink("1.map", "maps/" + std::to_string(level) + ".map");
  }

  HeadlessReset();
  game = GameState{};
  if (!CreateMainWindow() || !InitDirectDraw()) return false;
  game.lettersImage = MakeSheet(kLetterSheetWidth, kLetterSheetHeight);
  game.numbersImage = MakeSheet(kNumberSheetWidth, kNumberSheetHeight);
  preparedGame = game;
  // Frames are composed on the back buffer as ever but not copied to the
  // screen: that copy reads nothing from the files and would cost more than
  // all the reading.
  heldFrontSurface = game.frontSurface;
  preparedGame.frontSurface = nullptr;
  prepared = true;
  return true;
}

void LeaveFuzzFolder() {
  if (!prepared) return;
  std::filesystem::current_path(startFolder);
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder, ignored);
  prepared = false;
}

const char* FuzzBitmap(const uint8_t* data, size_t size) {
  StartInput();
  if (IsCostlyPicture(data, size)) return nullptr;
  Bitmap picture;
  if (DecodeBmp(data, size, &picture)) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
      return "a decoded picture does not match its size";
  } else if (!picture.pixels.empty() || picture.width != 0 || picture.height != 0) {
    return "a refused picture is not empty";
  }

  if (!WriteInput(kBitmapFile, data, size)) return nullptr;
  uint32_t hash = HashInput(data, size);
  const PictureSize& wanted = hash % kBigPictureOneIn == 0
                                  ? kBigPictureSizes[(hash / kBigPictureOneIn) % std::size(kBigPictureSizes)]
                                  : kPictureSizes[hash % std::size(kPictureSizes)];
  Surface* surface = LoadBitmapSurface(game.directDraw, kBitmapFile, wanted.width, wanted.height);
  if (surface == nullptr) return "no surface for a picture";
  const char* fault = nullptr;
  if (surface->width != wanted.width || surface->height != wanted.height ||
      surface->pixels.size() != static_cast<size_t>(wanted.width) * wanted.height) {
    fault = "a picture's surface is not the size asked for";
  } else {
    uint16_t corner = surface->pixels[0];
    SetSurfaceColorKey(surface, 0);
    if (!surface->hasColorKey || surface->colorKey != 0) fault = "black does not key as pixel value 0";
    if (surface->pixels[0] != corner) fault = "keying a picture changed its corner";
  }
  Release(surface);
  return fault;
}

namespace {

// Outputs a host may be granted; each loaded sound is played and pulled
// through one of them, as a host's output thread pulls the mix.
constexpr AudioGrant kOutputGrants[] = {{44100, 2}, {48000, 2}, {22050, 1}, {96000, 6}, {8000, 8}, {192000, 8}};
constexpr uint32_t kFuzzPulledFrames = 2048;

const char* CheckConvertedSound(const SoundBuffer* buffer, const std::vector<uint8_t>& bytes) {
  const WaveFormat* format = HeadlessSoundFormat(buffer);
  if (format == nullptr) return "a loaded sound has no format";
  uint64_t converted = ConvertedSoundBytes(*format, static_cast<uint32_t>(bytes.size()), kMixRate, kMixChannels);
  if (converted > kMaxConvertedEffectBytes) return "a loaded sound converts to more than the mixer allows";
  return nullptr;
}

const char* LoadWaveInput(const uint8_t* data, size_t size) {
  if (!WriteInput(kWaveFile, data, size)) return nullptr;
  const char* fault = nullptr;
  const AudioGrant& grant = kOutputGrants[HashInput(data, size) % std::size(kOutputGrants)];
  HeadlessGrantAudio(grant.rate, grant.channels);
  InitDirectSound();
  LoadDirectSound(EffectSlot{0}, kWaveFile);
  SoundBuffer* buffer = game.effectBuffers[0];
  if (buffer != nullptr) {
    const std::vector<uint8_t>* bytes = HeadlessSoundBytes(buffer);
    if (NewBoxes() != 0) fault = "a sound loaded with an error shown";
    if (bytes == nullptr || bytes->empty() || bytes->size() > size) fault = "a sound holds more than its file";
    else if (const char* wrong = CheckConvertedSound(buffer, *bytes)) fault = wrong;
    PlayEffect(EffectSlot{0});
    if (HeadlessPlays().size() != 1) fault = "a loaded sound does not play";
    HeadlessPullAudio(kFuzzPulledFrames);  // mixed and converted to the grant
  } else if (NewBoxes() != 1) {
    fault = "a refused sound did not give exactly one message";
  } else {
    bool known = false;
    for (const char* message : kSoundMessages) known = known || LastBox() == message;
    if (!known) fault = "a refused sound gave a message of its own";
  }
  HeadlessFreeSoundBuffers();
  game.effectBuffers[0] = nullptr;

  // Without a sound device the file is still read, and nothing is kept.
  HeadlessFailAudio(true);
  InitDirectSound();
  LoadDirectSound(EffectSlot{0}, kWaveFile);
  if (game.effectBuffers[0] != nullptr) fault = "a sound was kept with no device";
  HeadlessFreeSoundBuffers();
  return fault;
}

}  // namespace

const char* FuzzWave(const uint8_t* data, size_t size) {
  StartInput();
  const char* fault = LoadWaveInput(data, size);
  // Freed within the input, as everything else it made.
  HeadlessForgetMessageBoxes();
  return fault;
}

const char* FuzzLevelMap(const uint8_t* data, size_t size) {
  StartInput();
  if (!WriteInput(kMapFile, data, size)) return nullptr;
  try {
    LoadLevelMap(kFuzzLevel);
  } catch (const HeadlessExit&) {
    return "a map that is there ended the game";
  }
  if (NewBoxes() != 0) return "a map that is there gave a message";
  IsLevelCleared();
  return nullptr;
}

const char* FuzzScoreTable(const uint8_t* data, size_t size) {
  StartInput();
  if (!WriteInput(kScoresFile, data, size)) return nullptr;
  uint32_t hash = HashInput(data, size);

  // The screen's byte-wise reading.
  game.screen = Screen::HighScores;
  HighScoresTick();
  if (game.scoreColumn < 0 || game.scoreColumn >= kScoreColumns) return "the screen's column left its grid";

  HighScoreEntry old[kHighScorePlaces];
  ReadHighScoreTable(old);
  if (const char* fault = CheckTableNames(old)) return fault;

  // The place search of a finished game, then its name entry and save.
  game.screen = Screen::GameOver;
  game.score = kFinalScores[hash % std::size(kFinalScores)];
  GameOverTick();
  int32_t expectedRank = -1;
  for (int32_t place = 1; place <= kHighScorePlaces && expectedRank == -1; ++place) {
    if (game.score > old[place - 1].score) expectedRank = place;
  }
  if (game.highScoreRank != expectedRank) return "the place search found the wrong place";
  if (!IsTerminated(game.gameOverMessage, sizeof game.gameOverMessage)) return "the announcement overran";
  if (expectedRank != -1) {
    if (game.nameEntryActive != 1) return "a place was found but no name is asked for";
    TypeName(hash);
    GameOverTick();
    if (game.nameEntryState != NameEntryState::Saved) return "the typed name was not saved";
    if (ReadWhole(kScoresFile) != ExpectedTable(old, game.enteredName, game.score, expectedRank))
      return "the saved table is not the old one with the new entry";
  }

  // Another score, with a name made of the input's own name characters: it
  // takes the place it earns in the table as it is now, or none.
  HighScoreEntry before[kHighScorePlaces];
  ReadHighScoreTable(before);
  char name[kHighScoreNameSize] = {};
  size_t length = 0;
  for (size_t i = 0; i < size && length < kHighScoreNameSize - 1; ++i) {
    if (data[i] >= kLowestNameChar && data[i] <= kHighestNameChar) name[length++] = static_cast<char>(data[i]);
  }
  const std::string unchanged = ReadWhole(kScoresFile);
  int32_t score = kFinalScores[(hash >> 8) % std::size(kFinalScores)];
  int32_t place = -1;
  for (int32_t q = 1; q <= kHighScorePlaces && place == -1; ++q) {
    if (score > before[q - 1].score) place = q;
  }
  HighScoreSave saved = InsertHighScore(name, score);
  if (saved != (place == -1 ? HighScoreSave::NoPlace : HighScoreSave::Saved)) return "a save answered wrongly";
  if (ReadWhole(kScoresFile) != (place == -1 ? unchanged : ExpectedTable(before, name, score, place)))
    return "the rewritten table is not the old one with the new entry at its place";
  return nullptr;
}

const char* FuzzHelpText(const uint8_t* data, size_t size) {
  StartInput();
  if (!WriteInput(kHelpFile, data, size)) return nullptr;
  game.screen = Screen::Help;
  HelpTick();
  if (game.helpLoaded != 1) return "the help text was not marked read";
  if (game.helpLine < 0 || game.helpLine > kHelpLines) return "the help line left its grid";
  if (game.helpColumn < 0 || game.helpColumn >= kHelpColumns) return "the help column left its grid";
  return nullptr;
}

namespace {

// Each frame's input: two bytes, the keys held and the pointer's column.
// Two seconds of play: the chord still runs through all thirty levels in
// it, and an input costs a third of what six seconds did.
constexpr int32_t kPlayFrames = 100;
constexpr size_t kInputBytesPerFrame = 2;
constexpr size_t kMapLengthBytes = 2;
constexpr int kPlayKeys[] = {VK_LEFT, VK_RIGHT, VK_SPACE, VK_LBUTTON, 'Z', 'O', 'M', 'P'};
constexpr int32_t kPointerRow = 300;
// The pointer's column reaches past both sides of the screen.
constexpr int32_t kPointerOffset = 48;
constexpr int32_t kPointerScale = 3;

void ApplyFrameInput(const uint8_t* input) {
  for (size_t key = 0; key < std::size(kPlayKeys); ++key) HeadlessSetKey(kPlayKeys[key], (input[0] >> key) & 1);
  HeadlessSetPointer(input[1] * kPointerScale - kPointerOffset, kPointerRow);
}

}  // namespace

// The input is a map (its length in the first two bytes) and then the keys
// and pointer of each frame; the real play tick runs the map for a few
// hundred frames, or until the game ends, checking what the soak checks.
const char* FuzzPlay(const uint8_t* data, size_t size) {
  // The pictures are not there, so each is black at its size: the play
  // screen still draws all it draws in the game. Only play draws them; the
  // other readers' screens stay as quick as without.
  static GameState withPictures = [] {
    game = preparedGame;
    Surface* sheets[] = {game.lettersImage, game.numbersImage};
    LoadImages();
    for (Surface* loaded : {game.lettersImage, game.numbersImage}) Release(loaded);
    game.lettersImage = sheets[0];
    game.numbersImage = sheets[1];
    // The blank tiles under the backdrop lie in the same places whatever the
    // input, and drawing them took three quarters of the drawn frame: without
    // their picture each tile's draw is refused at once.
    Release(game.blankImage);
    game.blankImage = nullptr;
    return game;
  }();
  StartInput();
  game = withPictures;
  if (size < kMapLengthBytes) return nullptr;
  size_t mapLength = std::min<size_t>(data[0] | data[1] << 8, size - kMapLengthBytes);
  if (!WriteInput(kMapFile, data + kMapLengthBytes, mapLength)) return nullptr;
  const uint8_t* input = data + kMapLengthBytes + mapLength;
  size_t inputBytes = size - kMapLengthBytes - mapLength;
  HeadlessReleaseAllKeys();
  HeadlessSetPointer(0, kPointerRow);
  try {
    game.level = kFuzzLevel;
    StartLevel();
    game.screen = Screen::Play;
    for (int32_t frame = 0; frame < kPlayFrames && game.screen == Screen::Play; ++frame) {
      size_t at = static_cast<size_t>(frame) * kInputBytesPerFrame;
      if (at + kInputBytesPerFrame <= inputBytes) ApplyFrameInput(input + at);
      // The play tick's own steps; the drawing, a thousand times the rest's
      // work and half of it (the backdrop) the same whatever the input, only
      // on the last frame.
      if (frame == kPlayFrames - 1) {
        PlayTick();
      } else {
        UpdatePaddle();
        SkipLevelOnChord();
        MovePlay();
      }
      std::string broken = CheckInvariants(true);
      if (!broken.empty()) {
        static std::string fault;
        fault = "frame " + std::to_string(frame) + ": " + broken;
        return fault.c_str();
      }
    }
  } catch (const HeadlessExit&) {
    return "a map that is there ended the game";
  }
  if (NewBoxes() != 0) return "play gave a message";
  return nullptr;
}
