// A new folder for a test's files, under the system's temporary folder, on
// every system the tests are built for.
#pragma once
#include <filesystem>
#include <random>
#include <stdexcept>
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

// A fresh folder of a test's own, removed with everything in it when the test
// is done. A test that works in it enters it, and is back where it was once
// the folder goes.
class ScratchFolder {
 public:
  // `what` names the folder, for whoever finds one a crashed test left.
  explicit ScratchFolder(const std::string& what) : path_(MakeScratchFolder("zorpa-" + what)) {
    if (path_.empty()) throw std::runtime_error("no scratch folder for " + what);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // A copy of everything a folder holds, such as the build's run folder.
  ScratchFolder& CopyOf(const std::filesystem::path& folder) {
    std::filesystem::copy(folder, path_, std::filesystem::copy_options::recursive);
    return *this;
  }
  ScratchFolder& WithFolder(const std::filesystem::path& name) {
    std::filesystem::create_directories(path_ / name);
    return *this;
  }
  // The working directory until the folder goes.
  ScratchFolder& Enter() {
    if (!entered_) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    entered_ = true;
    return *this;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};
