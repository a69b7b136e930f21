// The test runner of the wasm build: GoogleTest's own, less the cases that
// Emscripten's emulation of the machine's files under Node.js cannot pose.
// Its mkfifo makes a plain file, so a FIFO in place of a data file reads as
// an empty one; and utimensat stores a time far in the future, so no file looks
// old. Neither can happen to the page, whose files are only the game's own.
#include <emscripten.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

constexpr const char* kNotPosedUnderNode =
    "EachDataFile/BrokenFile.MissingEmptyCutShortOrNotAFile/*"
    ":TextFiles.ReplaceClearsTemporariesThatKilledRewritesLeft";

}  // namespace

// Emscripten gives every process the same id, and the tests name their
// scratch folders by it, so tests run side by side would share them; each
// takes Node.js's own process id instead.
EM_JS(int, NodeProcessId, (), { return process.pid; });
extern "C" pid_t getpid() { return NodeProcessId(); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests honours the filter too, so these are never discovered.
  std::string filter = GTEST_FLAG_GET(filter);
  filter += filter.find('-') == std::string::npos ? "-" : ":";
  GTEST_FLAG_SET(filter, filter + kNotPosedUnderNode);
  return RUN_ALL_TESTS();
}
