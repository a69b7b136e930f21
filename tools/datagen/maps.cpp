// Level maps, the help page and the starting score table.
#include <set>

#include "datagen.h"

namespace {

// Turns the text sources for levels, help and scores into the files the game loads, and checks
// each piece before writing it. MakeMaps handles one level at a time and then the help page, so
// earlier maps are already on disk when a later block is refused. MakeScores runs independently of
// it. Text is built with plain line feeds, and WithCrLf converts it as the last step before each
// write.
constexpr int kLevels = 30;
constexpr int kColumns = 10;
constexpr int kRows = 20;
// The game reads three blocks of 200 numbers and keeps only the first.
constexpr int kMapBlocks = 3;
constexpr int kHelpScreenLines = 46;
constexpr int kHelpColumns = 80;
constexpr int kTablePlaces = 10;
constexpr int kLongestName = 29;

// '.' is an empty cell, '1' to '9' are those codes and 'x' the last stage of
// the hard brick (code 10).
int BrickCode(char c, const std::string& where) {
  if (c == '.') return 0;
  if (c >= '1' && c <= '9') return c - '0';
  if (c == 'x') return 10;
  Fail(where + ": unknown brick character '" + std::string(1, c) + "'");
}

// Text files of the game break lines with CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Dropping each CR and adding one before each LF gives the same result for both line endings:
    // "a\nb" and "a\r\nb" both become "a\r\nb".
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

void MakeMaps(const std::string& dataDir, const std::string& outDir) {
  std::vector<Block> blocks = ReadBlocks(dataDir + "/levels.txt");
  std::set<std::string> seen;
  int expected = 1;
  for (const Block& block : blocks) {
    if (block.kind != "level") Fail(block.where + ": expected a level");
    // The expected number also names the output file, so a gap or a swap in the source stops here
    // instead of writing a level under another number.
    if (block.words.empty() || ParseInt(block.words[0], block.where) != expected)
      Fail(block.where + ": levels must be numbered 1 to 30 in order");
    if (block.lines.size() != kRows) Fail(block.where + ": a level has 20 rows");
    int grid[kColumns][kRows] = {};
    int bricks = 0;
    std::string layout;
    for (int r = 0; r < kRows; ++r) {
      const std::string& row = block.lines[r];
      if (row.size() != kColumns) Fail(block.where + ": every row has 10 cells");
      for (int c = 0; c < kColumns; ++c) {
        grid[c][r] = BrickCode(row[c], block.where);
        if (grid[c][r] != 0) ++bricks;
      }
      layout += row;
    }
    if (bricks == 0) Fail(block.where + ": a level needs bricks");
    // Rows are joined without separators, which is unambiguous because each has exactly 10 cells:
    // equal strings of 200 characters mean equal grids.
    if (!seen.insert(layout).second) Fail(block.where + ": the same layout as an earlier level");
    // One column per line, so the file reads in the game's column order.
    std::string text;
    for (int b = 0; b < kMapBlocks; ++b) {
      for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
          text += std::to_string(b == 0 ? grid[c][r] : 0);
          text += r + 1 < kRows ? " " : "\n";
        }
      }
      if (b + 1 < kMapBlocks) text += "\n";
    }
    WriteWholeFile(outDir + "/" + std::to_string(expected) + ".map", WithCrLf(text));
    ++expected;
  }
  // The counter ends one past the last level, so 30 good blocks leave it at 31.
  if (expected != kLevels + 1) Fail("levels.txt must hold exactly 30 levels");

  std::string help = ReadWholeFile(dataDir + "/help.txt");
  int line = 0;
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    // A last line without a line feed still counts; start then moves past the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = help.size();
    std::string text = help.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // After the first line each line starts one column in, behind its line break.
    size_t room = line == 0 ? kHelpColumns : kHelpColumns - 1;
    if (text.size() > room) Fail("help.txt line " + std::to_string(line + 1) + " is too wide for the screen");
    // Bytes above 127 fail whether char is signed (below 32) or unsigned (above 126). Tabs fail
    // too.
    for (char c : text)
      if (c < 32 || c > 126) Fail("help.txt line " + std::to_string(line + 1) + " holds a character with no glyph");
    ++line;
    start = end + 1;
  }
  if (line > kHelpScreenLines) Fail("help.txt has more lines than the screen shows");
  WriteWholeFile(outDir + "/help.file", WithCrLf(help));
}

void MakeScores(const std::string& dataDir, const std::string& outPath) {
  std::vector<Block> blocks = ReadBlocks(dataDir + "/scores.txt");
  if (blocks.size() != 1 || blocks[0].kind != "table") Fail("scores.txt holds one table");
  const Block& table = blocks[0];
  if (table.lines.size() != kTablePlaces) Fail(table.where + ": the table has ten places");
  std::string text;
  long previous = 0;
  for (size_t i = 0; i < table.lines.size(); ++i) {
    const std::string& entry = table.lines[i];
    size_t space = entry.find(' ');
    // The index of the first space equals the length of the name, so 29 passes and 30 fails.
    if (space == std::string::npos || space == 0 || space > kLongestName)
      Fail(table.where + ": each place is a name of 1 to 29 characters, a space and a score");
    std::string name = entry.substr(0, space);
    int score = ParseInt(entry.substr(entry.find_first_not_of(' ', space)), table.where);
    // Equal scores may follow each other. The first place has nothing above it, so it is not
    // compared with the initial 0.
    if (i > 0 && score > previous) Fail(table.where + ": scores must not rise down the table");
    previous = score;
    text += name + " " + std::to_string(score) + "\n";
  }
  text += "\xA9\n";  // the game's end-of-table mark
  WriteWholeFile(outPath, WithCrLf(text));
}
