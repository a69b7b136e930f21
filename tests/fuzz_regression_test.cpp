// Every kept input of the readers of outside data (the seeds the fuzzing
// starts from, and each input that once broke a reader) goes through the same
// entry points as the fuzzing, so a fault that was mended stays mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "tests/fuzz/fuzz_entries.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KeptReaderInputs, EveryKeptInputReadsCleanly) {
  const std::filesystem::path fuzz = std::filesystem::path(ZORPA_SOURCE_DIR) / "tests" / "fuzz";
  // Gathered before the move into the scratch folder, while the paths still hold.
  struct KeptInput {
    FuzzEntry entry;
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
  };
  std::vector<KeptInput> inputs;
  for (const FuzzReader& reader : kFuzzReaders) {
    for (const char* kind : {"seeds", "regressions"}) {
      std::filesystem::path folder = fuzz / kind / reader.name;
      if (!std::filesystem::is_directory(folder)) continue;
      for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.is_regular_file()) inputs.push_back({reader.entry, file.path(), ReadBytes(file.path())});
      }
    }
  }
  ASSERT_FALSE(inputs.empty());

  ASSERT_TRUE(PrepareFuzzFolder());
  for (const KeptInput& input : inputs) {
    const char* fault = input.entry(input.bytes.data(), input.bytes.size());
    EXPECT_EQ(fault, nullptr) << input.path << ": " << fault;
  }
  LeaveFuzzFolder();
  game = GameState{};
}

}  // namespace
