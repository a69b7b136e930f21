// A new empty folder for one test's files, under the system's temporary
// folder, on every system the tests are built for.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A folder named <prefix>-<random>; empty path when none could be made.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  static std::mt19937_64 names{std::random_device{}()};
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = base / (prefix + "-" + std::to_string(names() % 1000000000u));
    // create_directory says false, without an error, when the name is taken.
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) return {};
  }
  return {};
}
