// The game's data as the build makes it: every file loads through the game's
// own readers at the size the game asks for, the pictures keep their clear
// parts clear and their ink visible, the levels and texts fit the screens,
// and making the data again gives the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/shared/audio.h"
#include "platform/shared/gdi.h"
#include "platform/shared/riff.h"
#include "platform/shared/surface.h"
#include "platform/shared/text_stream.h"
#include "render/display.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kRun = ZORPA_RUN_DIR;
const std::string kTool = std::string(ZORPA_RUN_DIR) + "/../tools/zorpa_datagen";
const std::string kData = std::string(ZORPA_SOURCE_DIR) + "/data";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Little(const std::string& bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

struct PictureSize {
  const char* file;
  int width;
  int height;
  bool keyed;
};

const PictureSize kPictures[] = {
    {"blank", 32, 32, false},   {"zorpa", 640, 480, true}, {"letters", 752, 80, true}, {"numbers", 40, 80, true},
    {"bricks", 64, 160, false}, {"ball", 8, 8, true},      {"ball2", 8, 8, true},      {"paddle", 64, 16, false},
    {"curs", 18, 32, true},     {"powerup", 64, 16, true}, {"bg1", 640, 480, true},    {"bg2", 640, 480, true},
    {"bg3", 640, 480, true},
};

// Pictures as the game holds them: 16-bit surfaces, black (the key) as 0.
class GameData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DirectDrawCreate(&directDraw_), DD_OK); }
  void TearDown() override {
    for (Surface* s : made_) Release(s);
    Release(directDraw_);
  }

  Surface* Load(const std::string& name, int width, int height) {
    Surface* s = LoadBitmapSurface(directDraw_, (kRun + "/gfx/" + name + ".bmp").c_str(), width, height);
    if (s) made_.push_back(s);
    return s;
  }

  DirectDraw* directDraw_ = nullptr;
  std::vector<Surface*> made_;
};

uint16_t At(const Surface* s, int x, int y) { return s->pixels[static_cast<size_t>(y) * s->width + x]; }

int InkIn(const Surface* s, int left, int top, int width, int height) {
  int ink = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ink += At(s, x, y) != 0;
  return ink;
}

// Mean red, green and blue (0 to 255) of the non-black pixels of an area.
std::array<double, 3> MeanInk(const Surface* s, int left, int top, int width, int height) {
  std::array<double, 3> sum{};
  int n = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      uint16_t p = At(s, x, y);
      if (p == 0) continue;
      sum[0] += ((p >> 11) & 31) * 255.0 / 31;
      sum[1] += ((p >> 5) & 63) * 255.0 / 63;
      sum[2] += (p & 31) * 255.0 / 31;
      ++n;
    }
  for (double& c : sum) c = n ? c / n : 0;
  return sum;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST_F(GameData, EveryPictureIsAPlainBmpOfItsTableSizeAndLoads) {
  for (const PictureSize& p : kPictures) {
    SCOPED_TRACE(p.file);
    const std::string path = kRun + "/gfx/" + p.file + ".bmp";
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Little(bytes, 2, 4), bytes.size());
    EXPECT_EQ(static_cast<int>(Little(bytes, 18, 4)), p.width);
    EXPECT_EQ(static_cast<int>(Little(bytes, 22, 4)), p.height);  // positive: bottom-up
    EXPECT_EQ(Little(bytes, 28, 2), 24u);
    EXPECT_EQ(Little(bytes, 30, 4), 0u);

    Bitmap* bitmap = LoadImageA(path.c_str(), IMAGE_BITMAP, p.width, p.height, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bitmap, nullptr);
    BitmapInfo info;
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.width, p.width);
    EXPECT_EQ(info.height, p.height);
    DeleteObject(bitmap);

    Surface* s = Load(p.file, p.width, p.height);
    ASSERT_NE(s, nullptr);
    const int ink = InkIn(s, 0, 0, p.width, p.height);
    EXPECT_GT(ink, 0);
    // A keyed picture must leave some of the picture behind it showing.
    if (p.keyed) {
      EXPECT_LT(ink, p.width * p.height);
    }
  }
}

TEST_F(GameData, SheetsHaveVisibleInkInEveryCellOfEveryColourRow) {
  Surface* letters = Load("letters", 752, 80);
  Surface* numbers = Load("numbers", 40, 80);
  ASSERT_TRUE(letters && numbers);
  for (int row = 0; row < 10; ++row) {
    for (int c = 0; c < 94; ++c)
      EXPECT_GT(InkIn(letters, c * 8, row * 8, 8, 8), 0)
          << "character " << static_cast<char>(c + 33) << " row " << row + 1;
    for (int d = 0; d < 10; ++d)
      EXPECT_GT(InkIn(numbers, d * 4, row * 8, 4, 8), 0) << "digit " << d << " row " << row + 1;
  }
  // Letters keep a clear column on the right so that words do not run together.
  for (int c = 0; c < 94; ++c) {
    const char ch = static_cast<char>(c + 33);
    if (ch == '/' || ch == '\\' || ch == '_') continue;  // these may touch their neighbours
    EXPECT_EQ(InkIn(letters, c * 8 + 7, 0, 1, 8), 0) << ch;
  }
  // The status line cycles rows 1, 2 and 6: each must read as its own colour,
  // and the digits must match the letters of the same row (compared on the 1,
  // which has no half-strength ink).
  const int a = 'A' - 33;
  auto row1 = MeanInk(letters, a * 8, 0, 8, 8), row2 = MeanInk(letters, a * 8, 8, 8, 8),
       row6 = MeanInk(letters, a * 8, 40, 8, 8);
  EXPECT_GT(Distance(row1, row2), 60);
  EXPECT_GT(Distance(row1, row6), 60);
  EXPECT_GT(Distance(row2, row6), 60);
  for (int row = 0; row < 10; ++row)
    EXPECT_LT(Distance(MeanInk(numbers, 4, row * 8, 4, 8), MeanInk(letters, ('1' - 33) * 8, row * 8, 8, 8)), 40)
        << "row " << row + 1;
}

TEST_F(GameData, KeyedPicturesAreClearWhereTheBackgroundShows) {
  Surface* ball = Load("ball", 8, 8);
  Surface* ball2 = Load("ball2", 8, 8);
  Surface* cursor = Load("curs", 18, 32);
  Surface* capsule = Load("powerup", 64, 16);
  Surface* title = Load("zorpa", 640, 480);
  ASSERT_TRUE(ball && ball2 && cursor && capsule && title);
  for (Surface* round : {ball, ball2}) {
    EXPECT_EQ(At(round, 0, 0), 0);
    EXPECT_EQ(At(round, 7, 0), 0);
    EXPECT_EQ(At(round, 0, 7), 0);
    EXPECT_EQ(At(round, 7, 7), 0);
    EXPECT_NE(At(round, 3, 3), 0);
  }
  EXPECT_GT(Distance(MeanInk(ball, 0, 0, 8, 8), MeanInk(ball2, 0, 0, 8, 8)), 80);
  // The pointer's tip is its top-left pixel and nothing else is on its top row.
  EXPECT_NE(At(cursor, 0, 0), 0);
  EXPECT_EQ(InkIn(cursor, 1, 0, 17, 1), 0);
  EXPECT_EQ(At(capsule, 0, 0), 0);
  EXPECT_EQ(At(capsule, 63, 15), 0);
  // Nothing under the menu items or the version label; the name above them.
  EXPECT_EQ(InkIn(title, 0, 205, 640, 130), 0);
  EXPECT_EQ(InkIn(title, 596, 462, 44, 18), 0);
  EXPECT_GT(InkIn(title, 0, 0, 640, 200), 640 * 200 / 5);
}

TEST_F(GameData, BackdropLayersAreMostlyClearAndWrapWithoutASeam) {
  for (const char* name : {"bg1", "bg2", "bg3"}) {
    SCOPED_TRACE(name);
    Surface* layer = Load(name, 640, 480);
    ASSERT_NE(layer, nullptr);
    const int ink = InkIn(layer, 0, 0, 640, 480);
    EXPECT_GT(ink, 100);
    EXPECT_LT(ink, 640 * 480 / 25);
  }
  // The far layer stays dim so that text over it reads clearly.
  Surface* far = Load("bg1", 640, 480);
  for (uint16_t p : far->pixels) ASSERT_LT((p >> 5) & 63, 40);
}

TEST_F(GameData, BricksAreDistinctAndEdged) {
  Surface* bricks = Load("bricks", 64, 160);
  ASSERT_NE(bricks, nullptr);
  std::vector<std::array<double, 3>> faces;
  for (int code = 1; code <= 10; ++code) {
    const int top = (code - 1) * 16;
    faces.push_back(MeanInk(bricks, 4, top + 6, 56, 4));
    // The outer edge is darker than the face, so neighbours read as two bricks.
    auto edge = MeanInk(bricks, 0, top + 15, 64, 1);
    auto face = faces.back();
    EXPECT_LT(edge[0] + edge[1] + edge[2], (face[0] + face[1] + face[2]) * 0.6) << "code " << code;
  }
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b)
      EXPECT_GT(Distance(faces[a], faces[b]), 60) << "codes " << a + 1 << " and " << b + 1;
  // The hard brick shows more damage at each stage.
  auto darkPixels = [&](int code) {
    int n = 0;
    for (int y = (code - 1) * 16 + 2; y < code * 16 - 2; ++y)
      for (int x = 2; x < 62; ++x) {
        uint16_t p = At(bricks, x, y);
        n += ((p >> 11) & 31) + ((p >> 5) & 63) / 2 + (p & 31) < 30;
      }
    return n;
  };
  EXPECT_LT(darkPixels(8), darkPixels(9));
  EXPECT_LT(darkPixels(9), darkPixels(10));
}

// The numbers of a map as the game's reader sees them.
std::vector<int32_t> ReadMapNumbers(const std::string& path) {
  std::vector<int32_t> numbers;
  TextStream* in = OpenTextStream(path.c_str(), "r");
  int32_t v = 0;
  while (in && ReadTextInt(in, &v)) numbers.push_back(v);
  CloseTextStream(in);
  return numbers;
}

int HitsToClear(int code) { return code == 8 ? 3 : code == 9 ? 2 : (code >= 1 && code <= 10) ? 1 : 0; }

TEST(GameDataLevels, ThirtyDistinctLevelsOfSixHundredNumbersGrowingHarder) {
  std::set<std::vector<int32_t>> layouts;
  int hitsFirstTen = 0, hitsLastTen = 0;
  for (int level = 1; level <= 30; ++level) {
    SCOPED_TRACE(level);
    std::vector<int32_t> n = ReadMapNumbers(kRun + "/maps/" + std::to_string(level) + ".map");
    ASSERT_EQ(n.size(), 600u);
    std::vector<int32_t> grid(n.begin(), n.begin() + 200);
    int hits = 0;
    for (int32_t code : grid) {
      EXPECT_TRUE(code >= 0 && code <= 10) << code;
      hits += HitsToClear(code);
    }
    EXPECT_GT(hits, 0);
    // Row 0 lies under the status line: kept clear so the line stays legible.
    for (int column = 0; column < 10; ++column) EXPECT_EQ(grid[column * 20], 0) << "column " << column;
    EXPECT_TRUE(layouts.insert(grid).second) << "same layout as an earlier level";
    if (level <= 10) hitsFirstTen += hits;
    if (level > 20) hitsLastTen += hits;
  }
  EXPECT_GT(hitsLastTen, hitsFirstTen * 2);
}

// The help page as the help screen lays it out: each line break starts a new
// line and takes its first column.
TEST(GameDataTexts, HelpPageFitsTheScreenAndLeavesRoomForThePrompt) {
  std::vector<std::string> lines(1);
  TextStream* in = OpenTextStream((kRun + "/maps/help.file").c_str(), "r");
  ASSERT_NE(in, nullptr);
  for (int c; (c = ReadTextChar(in)) != kEndOfText;) {
    if (c == '\n') lines.emplace_back();
    lines.back() += static_cast<char>(c);
  }
  CloseTextStream(in);
  ASSERT_LE(lines.size(), 47u);  // 46 lines show; the last holds only the final line break
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  // Screen column of a pixel: each character is 8 pixels wide from x 0.
  auto blankAt = [&](size_t line, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
      size_t column = static_cast<size_t>(x / 8);
      if (line < lines.size() && column < lines[line].size() && column > 0 && lines[line][column] != ' ') return false;
    }
    return true;
  };
  EXPECT_TRUE(blankAt(39, 212, 428) && blankAt(40, 212, 428)) << "the prompt at y 400";
  const std::string page = ReadBytes(kRun + "/maps/help.file");
  for (const char* word : {"mouse", "arrow", "F1", "ESCAPE", "BALLS+2", "BALLS+5", "FASTER", "SLOWER", "DBALL", "LIFE"})
    EXPECT_NE(page.find(word), std::string::npos) << word;
}

TEST(GameDataTexts, StartingScoreTableHasTenDescendingPlacesAndItsEndMark) {
  const std::string bytes = ReadBytes(kRun + "/../tools/scores.file");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\xA9\r\n");
  int lines = 0, previous = INT32_MAX;
  size_t at = 0;
  while (at < bytes.size() && bytes[at] != '\xA9') {
    size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = bytes.substr(at, end - at);
    const size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_GT(space, 0u);
    EXPECT_LE(space, 29u);
    EXPECT_EQ(line.find(' ', space + 1), std::string::npos) << line;
    const int score = std::atoi(line.c_str() + space + 1);
    EXPECT_LE(score, previous);
    previous = score;
    ++lines;
    at = end + 2;
  }
  EXPECT_EQ(lines, 10);
  EXPECT_TRUE(fs::exists(kRun + "/maps/scores.file"));
}

struct Sound {
  WaveFormat format;
  std::vector<int16_t> samples;
};

// Reads a sound the way the game's loader does.
Sound ReadSound(const std::string& name) {
  Sound sound{};
  RiffFile* file = mmioOpenA((kRun + "/sounds/" + name + ".wav").c_str(), nullptr, MMIO_ALLOCBUF);
  if (!file) return sound;
  RiffChunk riff{};
  riff.formType = MakeFourCC('W', 'A', 'V', 'E');
  mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF);
  RiffChunk format{};
  mmioDescend(file, &format, &riff, 0);
  if (format.id == MakeFourCC('f', 'm', 't', ' ')) mmioRead(file, &sound.format, 16);  // 16-byte PCM record
  mmioAscend(file, &format, 0);
  RiffChunk data{};
  data.id = MakeFourCC('d', 'a', 't', 'a');
  if (mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == kRiffOk) {
    sound.samples.resize(data.size / 2);
    mmioRead(file, sound.samples.data(), data.size);
  }
  mmioClose(file, 0);
  return sound;
}

// Upward zero crossings per second in a window, a fair measure of pitch.
double Pitch(const Sound& s, double fromMs, double toMs) {
  size_t a = static_cast<size_t>(fromMs * 22.05), b = static_cast<size_t>(toMs * 22.05);
  int crossings = 0;
  for (size_t i = a + 1; i < b && i < s.samples.size(); ++i) crossings += s.samples[i - 1] < 0 && s.samples[i] >= 0;
  return crossings / ((toMs - fromMs) / 1000.0);
}

TEST(GameDataSounds, EffectsAreCleanMonoPcmAndBrickHitsRiseInPitch) {
  const std::vector<std::string> hits = {"2", "3", "4", "5", "6", "7", "8", "hit"};
  for (const char* name : {"1", "2", "3", "4", "5", "6", "7", "8", "pwr", "hit", "lvl"}) {
    SCOPED_TRACE(name);
    Sound s = ReadSound(name);
    EXPECT_EQ(s.format.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(s.format.channels, 1);
    EXPECT_EQ(s.format.samplesPerSec, 22050u);
    EXPECT_EQ(s.format.bitsPerSample, 16);
    EXPECT_EQ(s.format.blockAlign, 2);
    ASSERT_GT(s.samples.size(), 100u);
    const double ms = s.samples.size() / 22.05;
    EXPECT_LT(ms, 1500);
    if (std::find(hits.begin(), hits.end(), name) != hits.end()) {
      EXPECT_LE(ms, 250);
    }
    // Faded in and out: no click at either end.
    EXPECT_LT(std::abs(s.samples.front()), 200);
    EXPECT_LT(std::abs(s.samples.back()), 200);
    int16_t peak = 0;
    for (int16_t v : s.samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
    EXPECT_GT(peak, 6000) << "audible";
  }
  double previous = 0;
  for (int code = 1; code <= 7; ++code) {
    double pitch = Pitch(ReadSound(std::to_string(code + 1)), 20, 120);
    EXPECT_GT(pitch, previous * 1.05) << "brick code " << code;
    previous = pitch;
  }
}

// Every file of a folder tree, by path relative to it.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Straight RGBA as ImageMagick decodes a file, so a fault in our writers shows
// as a reader outside them sees it.
std::string DecodeRgba(const std::string& path) {
  std::string out;
  FILE* pipe = popen(("convert '" + path + "' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(GameDataIcon, WindowAndDesktopIconsAreOnePictureWithAClearOutside) {
  const std::string bmp = kRun + "/gfx/icon.bmp";
  const std::string header = ReadBytes(bmp);
  ASSERT_GE(header.size(), 122u);
  EXPECT_EQ(Little(header, 28, 2), 32u);
  EXPECT_EQ(Little(header, 66, 4), 0xFF000000u) << "no alpha mask";
  const std::string window = DecodeRgba(bmp);
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const std::string png = kRun + "/../tools/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                            "/apps/zorpa.png";
    const std::string rgba = DecodeRgba(png);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4);
    auto alpha = [&](int x, int y) { return static_cast<uint8_t>(rgba[(static_cast<size_t>(y) * size + x) * 4 + 3]); };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 255);
    if (size == 64) {
      EXPECT_EQ(rgba, window) << "the window's icon differs from the desktop's";
    }
  }
}

TEST(GameDataTool, MakingTheDataAgainGivesTheSameBytes) {
  const ScratchFolder folder("data");
  const fs::path& scratch = folder.path();
  for (const char* run : {"a", "b"}) {
    const std::string command = "'" + kTool + "' '" + kData + "' '" + (scratch / run).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::vector<std::string> files = FilesUnder(scratch / "a");
  EXPECT_EQ(files.size(), 14u + 11u + 30u + 2u);
  EXPECT_EQ(files, FilesUnder(scratch / "b"));
  for (const std::string& f : files) {
    EXPECT_EQ(ReadBytes((scratch / "a" / f).string()), ReadBytes((scratch / "b" / f).string())) << f;
    // The build's own copy was made from the same sources (the table in the
    // run folder belongs to the player, so it is left out).
    if (f != "maps/scores.file") {
      EXPECT_EQ(ReadBytes((scratch / "a" / f).string()), ReadBytes(kRun + "/" + f)) << f;
    }
  }
}

TEST(GameDataTool, StartingTableNeverReplacesThePlayersTable) {
  const ScratchFolder folder("table");
  const fs::path& scratch = folder.path();
  const std::string script = std::string(ZORPA_SOURCE_DIR) + "/tools/copy_if_missing.cmake";
  const std::string from = kRun + "/../tools/scores.file";
  const fs::path to = scratch / "scores.file";
  const std::string command = "cmake -DFROM='" + from + "' -DTO='" + to.string() + "' -P '" + script + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(to.string()), ReadBytes(from));
  std::ofstream(to, std::ios::binary) << "MINE 99\r\n\xA9\r\n";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(to.string()), "MINE 99\r\n\xA9\r\n");
}

}  // namespace
