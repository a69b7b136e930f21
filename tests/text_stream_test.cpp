/*
 * Checks the text stream functions against real files in a scratch folder: reading, writing and
 * replacing a file whole. Input is laid down and results are fetched as raw bytes with plain
 * stdio, so the line break translation under test never vouches for itself. A replace goes open,
 * write, commit; closing it without a commit abandons it, and the tests leave a stream alone after
 * its close or commit, even a failed one. The injected write failure and the persist hook are set
 * for the whole process rather than for one stream, so each has to be cleared again before other
 * tests run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/text_stream.h"
#include "tests/scratch_folder.h"
#ifndef _WIN32
#include "tests/unwritable_folder.h"
#endif

namespace {

class TextFiles : public ::testing::Test {
 protected:
  // A negative budget means no injected failure. It is cleared on both sides of a test because an
  // ASSERT that returns early could otherwise leave a budget behind and fail the writes of the
  // next test.
  void SetUp() override { InjectTextWriteFailure(-1); }
  void TearDown() override { InjectTextWriteFailure(-1); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  // Returns the path so that a call can sit inside the open under test. Binary mode keeps CR, LF
  // and Ctrl-Z as given on every platform. The check is an EXPECT because gtest's ASSERT macros
  // return without a value and do not compile in a function that returns a string.
  std::string Write(const char* name, const std::string& bytes) {
    std::string path = Path(name);
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return path;
  }
  // Gives a marker text for a file that cannot be opened, so a vanished file is told apart from an
  // empty one.
  std::string Read(const char* name) const {
    std::string bytes;
    FILE* file = fopen(Path(name).c_str(), "rb");
    if (file == nullptr) return "<missing>";
    // The character stays an int until it has been compared: narrowed to a signed char first, a
    // 0xFF byte would look like EOF and cut the result short.
    for (int c; (c = getc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
    fclose(file);
    return bytes;
  }
  // Names come in whatever order readdir gives, so a test expecting more than one must sort them
  // first.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    DIR* dir = opendir(folder_.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
  }
  // Must stay declared before folder_, whose initialiser asks it for the path; members are built
  // in order of declaration.
  ScratchFolder scratch_{"text"};
  const std::string folder_ = scratch_.path().string();
};

// Collects the end mark too, so the expected lists finish with it. The cap of 100 turns a stream
// that never ends into a failed comparison instead of a hang.
std::vector<int> ReadAll(TextStream* stream) {
  std::vector<int> chars;
  for (int i = 0; i < 100; ++i) {
    int c = ReadTextChar(stream);
    chars.push_back(c);
    if (c == kEndOfText) break;
  }
  return chars;
}

TEST_F(TextFiles, ReadingTranslatesLineBreaksAndStopsAtCtrlZ) {
  constexpr int E = kEndOfText;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> chars;
  };
  // Two literals need care. The Ctrl-Z one is split because a hex escape swallows every hex digit
  // after it, and c and d are hex digits. The one with a NUL passes its length, 4, or the string
  // would stop at the NUL. High bytes are expected as 0xA9 and 0xFF, not as negative numbers.
  const Case cases[] = {
      {"CR LF is one line break", "a\r\nb", {'a', '\n', 'b', E}},
      {"lone CR is kept", "a\rb", {'a', '\r', 'b', E}},
      {"CR before CR LF", "\r\r\n", {'\r', '\n', E}},
      {"CR at the very end", "x\r", {'x', '\r', E}},
      {"Ctrl-Z ends the file",
       std::string("ab\x1a"
                   "cd",
                   5),
       {'a', 'b', E}},
      {"Ctrl-Z right after a CR", "\r\x1a\n", {'\r', E}},
      {"high bytes and NUL come through", std::string("\xA9\xFF\0z", 4), {0xA9, 0xFF, 0, 'z', E}},
      {"empty file", "", {E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStream* stream = OpenTextStream(Write("t.txt", c.bytes).c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), c.chars);
    // In the Ctrl-Z cases bytes still follow in the file, so this also shows that reading does not
    // carry on past the mark.
    EXPECT_EQ(ReadTextChar(stream), E) << "the end stays the end";
    EXPECT_TRUE(CloseTextStream(stream));
  }
}

TEST_F(TextFiles, IntegersReadLikeFormattedInput) {
  constexpr int32_t kUntouched = 12345;
  const std::optional<int32_t> fail;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::optional<int32_t>> reads;  // each read's value, or a failure
    int nextChar;                               // what a character read gives afterwards
  };
  // A failed read consumes no more than a sign. In "12abc" the first read takes 12 and the next
  // two fail at the a, which a character read then still finds; in "-x" the minus is gone and x
  // comes next. A number out of range counts as read: 2147483648 gives INT32_MAX with success, all
  // its digits are used up, and the following read starts at the next number.
  const Case cases[] = {
      {"white space and line breaks skipped", " \r\n\t\v\f 42 \r\n", {42}, ' '},
      {"signs", "+7 -7 -0", {7, -7, 0}, kEndOfText},
      {"the 32-bit limits exactly", "2147483647 -2147483648", {INT32_MAX, INT32_MIN}, kEndOfText},
      {"past the limits saturates",
       "2147483648 -2147483649 99999999999999999999 5",
       {INT32_MAX, INT32_MIN, INT32_MAX, 5},
       kEndOfText},
      {"a number stops at the first other byte", "12abc", {12, fail, fail}, 'a'},
      {"a bad token blocks every later read", "x5", {fail, fail}, 'x'},
      {"a sign without digits is consumed", "-x", {fail}, 'x'},
      {"a lone sign at the end", "3 +", {3, fail}, kEndOfText},
      {"nothing to read", "  \r\n", {fail}, kEndOfText},
      {"Ctrl-Z ends the numbers", "1\x1a 2", {1, fail}, kEndOfText},
      {"CR LF between numbers", "7\r\n8\r\n", {7, 8}, '\n'},
      {"a lone CR is white space", "7\r8", {7, 8}, kEndOfText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStream* stream = OpenTextStream(Write("n.txt", c.bytes).c_str(), "r");
    ASSERT_NE(stream, nullptr);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE(i);
      // Set afresh for each read, so that a failure which writes to the output cannot hide behind
      // the value of the read before.
      int32_t value = kUntouched;
      EXPECT_EQ(ReadTextInt(stream, &value), c.reads[i].has_value());
      EXPECT_EQ(value, c.reads[i].value_or(kUntouched));
    }
    EXPECT_EQ(ReadTextChar(stream), c.nextChar);
    CloseTextStream(stream);
  }
}

// The integer read leaves the line break after the number unread, so it turns up as the first
// character of the next name. After 500 the four reads give LF, A, L and space, the CR LF counting
// as one.
TEST_F(TextFiles, CharactersAndIntegersInterleaveAsTheScoreReaderUsesThem) {
  TextStream* stream = OpenTextStream(Write("s.txt", "BOB 500\r\nAL -7\r\n").c_str(), "r");
  ASSERT_NE(stream, nullptr);
  std::string seen;
  int32_t value = 0;
  for (int i = 0; i < 4; ++i) seen.push_back(static_cast<char>(ReadTextChar(stream)));
  EXPECT_EQ(seen, "BOB ");
  EXPECT_TRUE(ReadTextInt(stream, &value));
  EXPECT_EQ(value, 500);
  seen.clear();
  for (int i = 0; i < 4; ++i) seen.push_back(static_cast<char>(ReadTextChar(stream)));
  EXPECT_EQ(seen, "\nAL ");
  EXPECT_TRUE(ReadTextInt(stream, &value));
  EXPECT_EQ(value, -7);
  EXPECT_EQ(ReadTextChar(stream), '\n');
  EXPECT_EQ(ReadTextChar(stream), kEndOfText);
  CloseTextStream(stream);
}

TEST_F(TextFiles, WritingTurnsEveryLineBreakIntoCrLf) {
  // Longer than the new text, so a tail of it would show if opening for writing did not empty the
  // file.
  std::string path = Write("w.txt", "old content that is longer");
  TextStream* stream = OpenTextStream(path.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  const std::string text = "A 1\n\nx\r\n\xA9\n";
  EXPECT_TRUE(WriteText(stream, text.data(), text.size()));
  EXPECT_EQ(ReadTextChar(stream), kEndOfText) << "a writing stream gives nothing to read";
  EXPECT_TRUE(CloseTextStream(stream));
  // A CR already in the text is written as it is, so CR LF becomes CR CR LF.
  EXPECT_EQ(Read("w.txt"), "A 1\r\n\r\nx\r\r\n\xA9\r\n");
}

TEST_F(TextFiles, MissingFilesAndNullStreamsFailQuietly) {
  EXPECT_EQ(OpenTextStream(Path("absent").c_str(), "r"), nullptr);
  EXPECT_EQ(OpenTextStream(Path("no/such/folder").c_str(), "w"), nullptr);
  // The file exists and could be opened, so it is the mode "a" that is refused.
  EXPECT_EQ(OpenTextStream(Write("x", "").c_str(), "a"), nullptr);
  int32_t value = 9;
  EXPECT_EQ(ReadTextChar(nullptr), kEndOfText);
  EXPECT_FALSE(ReadTextInt(nullptr, &value));
  EXPECT_EQ(value, 9);
  EXPECT_FALSE(WriteText(nullptr, "a", 1));
  EXPECT_FALSE(CloseTextStream(nullptr));
  EXPECT_FALSE(CommitTextStream(nullptr));
  EXPECT_EQ(OpenTextStreamForReplace(Path("no/such/folder/f").c_str()), nullptr);
}

TEST_F(TextFiles, FailedWriteIsReportedAndSticks) {
  TextStream* stream = OpenTextStream(Path("f.txt").c_str(), "w");
  ASSERT_NE(stream, nullptr);
  InjectTextWriteFailure(3);
  EXPECT_FALSE(WriteText(stream, "ab\ncd", 5));  // a, b, CR fit; the LF does not
  // With the failure lifted, the next write could reach the disk; its refusal must come from what
  // the stream remembers.
  InjectTextWriteFailure(-1);
  EXPECT_FALSE(WriteText(stream, "ef", 2)) << "a stream that lost bytes stays failed";
  EXPECT_FALSE(CloseTextStream(stream));
}

TEST_F(TextFiles, ReplaceSwapsInTheNewContentWholeAndKeepsPermissions) {
  std::string path = Write("scores.file", "old\r\n");
#ifndef _WIN32
  // Under the common umask 022 a newly made file would get 0644, so 0640 survives only if the
  // replace carries the old file's bits over to the new one.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
#endif
  TextStream* stream = OpenTextStreamForReplace(path.c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(Read("scores.file"), "old\r\n") << "nothing changes before the commit";
  EXPECT_TRUE(WriteText(stream, "new 1\n", 6));
  EXPECT_TRUE(CommitTextStream(stream));
  EXPECT_EQ(Read("scores.file"), "new 1\r\n");
  EXPECT_EQ(List(), std::vector<std::string>{"scores.file"}) << "no temporary file left behind";
#ifndef _WIN32  // POSIX only: Windows files have no permission bits to keep
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
#endif
}

TEST_F(TextFiles, ReplaceClearsTemporariesThatKilledRewritesLeft) {
  std::string path = Write("scores.file", "old\r\n");
  // A leftover must match on both name and age to be cleared. Ab12Cd has the six-character ending
  // and is old, so it goes; Ef34Gh has the ending but is fresh, and backup1 is old but has seven
  // characters, so both stay.
  Write("scores.file.tmp.Ab12Cd", "killed long ago");
  Write("scores.file.tmp.Ef34Gh", "another rewrite, still writing");
  Write("scores.file.tmp.backup1", "not a temporary name");
  Write("scores.file.bak", "the player's own copy");
  const auto twoMinutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
  for (const char* old : {"scores.file.tmp.Ab12Cd", "scores.file.tmp.backup1", "scores.file.bak"})
    std::filesystem::last_write_time(Path(old), twoMinutesAgo);
  TextStream* stream = OpenTextStreamForReplace(path.c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteText(stream, "new\n", 4));
  EXPECT_TRUE(CommitTextStream(stream));
  std::vector<std::string> names = List();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"scores.file", "scores.file.bak", "scores.file.tmp.Ef34Gh",
                                             "scores.file.tmp.backup1"}));
}

TEST_F(TextFiles, ReplaceCreatesAMissingFile) {
  TextStream* stream = OpenTextStreamForReplace(Path("fresh").c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteText(stream, "a\n", 2));
  EXPECT_TRUE(CommitTextStream(stream));
  EXPECT_EQ(Read("fresh"), "a\r\n");
  EXPECT_EQ(List(), std::vector<std::string>{"fresh"});
}

// A umask that takes even the owner's access (Emscripten's first one is 0777)
// must not make a new table the game cannot read back.
TEST_F(TextFiles, ANewFileIsItsOwnersWhateverTheUmask) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: Windows has no umask";
#else
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    const mode_t before = umask(mask);
    std::string path = Path("fresh");
    // Removes the file of the round before; otherwise its permissions would be kept and the new
    // mask would go untested.
    std::remove(path.c_str());
    TextStream* stream = OpenTextStreamForReplace(path.c_str());
    bool committed = stream != nullptr && WriteText(stream, "a\n", 2) && CommitTextStream(stream);
    // The umask belongs to the whole process, so it is put back before any ASSERT can leave the
    // test with 0777 still in force.
    umask(before);
    ASSERT_TRUE(committed);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // For the three masks this gives 0644, 0600 and 0600: with 0777 nothing is left of 0666, and
    // the owner's read and write bits are added back.
    EXPECT_EQ(info.st_mode & 0777, (0666 & ~mask) | 0600);
    EXPECT_EQ(Read("fresh"), "a\r\n");
  }
#endif
}

TEST_F(TextFiles, FailedReplaceLeavesTheOldFileAndNoTemporary) {
  const std::string old = "BOB 500\r\n\xA9\r\n";
  struct Case {
    const char* name;
    long bytesBeforeFailure;  // injected write failure; negative: none
    bool abandon;             // closed instead of committed
  };
  const Case cases[] = {
      {"a write fails part way", 4, false},
      {"the very first write fails", 0, false},
      {"closed without a commit", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("scores.file", old);
    TextStream* stream = OpenTextStreamForReplace(path.c_str());
    ASSERT_NE(stream, nullptr);
    InjectTextWriteFailure(c.bytesBeforeFailure);
    // The results are ignored on purpose, since the commit has to report the loss by itself. With
    // a budget of 4 just "ANNA" gets through, and the second write comes after the failure.
    WriteText(stream, "ANNA 900\n", 9);
    WriteText(stream, "BOB 500\n", 8);
    InjectTextWriteFailure(-1);
    // Closing a replace stream reports false even when every byte was written, because the target
    // was not replaced.
    EXPECT_FALSE(c.abandon ? CloseTextStream(stream) : CommitTextStream(stream));
    EXPECT_EQ(Read("scores.file"), old);
    EXPECT_EQ(List(), std::vector<std::string>{"scores.file"});
  }
}

TEST_F(TextFiles, FailedRenameLeavesTheTargetAndNoTemporary) {
  // A folder put in the target's place once the rewrite began cannot be
  // replaced by a file, even by root.
  std::string target = Path("taken");
  TextStream* stream = OpenTextStreamForReplace(target.c_str());
  ASSERT_NE(stream, nullptr);
  // create_directory returns true only for a folder it has just made, so this also shows that
  // opening the replace had not yet created the target.
  ASSERT_TRUE(std::filesystem::create_directory(target));
  EXPECT_TRUE(WriteText(stream, "x\n", 2));
  // The write succeeded, so the failure arises in the commit itself, which must then remove its
  // own temporary.
  EXPECT_FALSE(CommitTextStream(stream));
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(List(), std::vector<std::string>{"taken"});
}

TEST_F(TextFiles, UnwritableFolderRefusesTheReplace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a folder's read-only mark does not stop Windows writing in it";
#else
  std::string path = Write("scores.file", "old\r\n");
  {
    // Lives only in this inner block: its destructor gives the folder its access back, also on the
    // skip below, before the scratch folder is cleaned up.
    UnwritableFolder unwritable(folder_);
    if (!unwritable.made()) GTEST_SKIP() << unwritable.reason();
    TextStream* stream = OpenTextStreamForReplace(path.c_str());
    EXPECT_EQ(stream, nullptr);
    // Should the open succeed after all, this ends the stream instead of leaving it open.
    if (stream != nullptr) CommitTextStream(stream);
  }
  EXPECT_EQ(Read("scores.file"), "old\r\n");
#endif
}

}  // namespace

namespace {

// The hook receives a path and nothing else, so it has no way to reach a fixture and records here.
// The list outlives a test, which is why its user clears it first.
std::vector<std::string> persisted;
void RecordPersist(const char* path) { persisted.push_back(path); }

}  // namespace

// The host hears of each table that reached the disk, and of nothing else.
TEST_F(TextFiles, PersistHookHearsOnlyOfCommittedTables) {
  persisted.clear();
  UsePersistHook(RecordPersist);
  std::string path = Write("scores.file", "old\r\n");
  TextStream* stream = OpenTextStreamForReplace(path.c_str());
  ASSERT_NE(stream, nullptr);
  WriteText(stream, "new\n", 4);
  EXPECT_TRUE(CommitTextStream(stream));
  // The path reported is the target's, not the temporary's.
  EXPECT_EQ(persisted, std::vector<std::string>{path});

  stream = OpenTextStreamForReplace(path.c_str());
  ASSERT_NE(stream, nullptr);
  CloseTextStream(stream);  // abandoned
  stream = OpenTextStreamForReplace(path.c_str());
  ASSERT_NE(stream, nullptr);
  // Stays in force to the end of this test; TearDown lifts it.
  InjectTextWriteFailure(0);
  WriteText(stream, "lost\n", 5);
  EXPECT_FALSE(CommitTextStream(stream));
  UsePersistHook(nullptr);
  // Still the one entry from the first commit: neither the abandoned rewrite nor the failed one
  // added to it.
  EXPECT_EQ(persisted.size(), 1u);
  EXPECT_EQ(Read("scores.file"), "new\r\n");
}
