// Holds the maintainers' pages to the code: a page that names a behaviour, a
// file or a routine the tree no longer has fails here, not in a reader's hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = ZORPA_SOURCE_DIR;
const fs::path kRunDir = ZORPA_RUN_DIR;

// The pages a maintainer reads; what they name in backticks is held to the tree.
const char* const kPages[] = {"README.md", "HACKING.md", "docs/behaviour.md", "docs/platform.md"};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsPage(const fs::path& relative) { return relative.extension() == ".md"; }

// The files that say what the build makes and where it goes, and the page's
// own, which name the files it loads.
bool IsBuildFile(const fs::path& relative) {
  const std::string name = relative.filename().string();
  const std::string extension = relative.extension().string();
  return name == "CMakeLists.txt" || name == "Makefile" || extension == ".cmake" || extension == ".sh" ||
         extension == ".in" || extension == ".js" || extension == ".html";
}

// Folders the build, the package manager or git made: not the tree's own.
bool IsMadeFolder(const std::string& name) {
  return name.rfind("build", 0) == 0 || name == ".git" || name == "node_modules";
}

struct Tree {
  std::vector<std::string> files;   // relative to the source folder, '/'-separated
  std::set<std::string> words;      // every identifier in a file that is not a page
  std::set<std::string> testNames;  // Suite.Name of every test, and the page tests' titles
  std::string buildText;            // the build's own files (CMake, make, scripts), one after another
};

// A test is TEST(Suite, Name), TEST_F or TEST_P; the page's browser tests are
// test('what it shows', ...).
void CollectTestNames(const std::string& text, std::set<std::string>* names) {
  for (const char* opening : {"TEST(", "TEST_F(", "TEST_P(", "test('"}) {
    for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
      if (at > 0 && IsWordChar(text[at - 1])) continue;
      size_t start = at + strlen(opening);
      size_t end = text.find_first_of(opening[0] == 't' ? "'" : ")", start);
      if (end == std::string::npos) continue;
      std::string name = text.substr(start, end - start);
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      std::replace(name.begin(), name.end(), ',', '.');
      names->insert(name);
    }
  }
}

const Tree& ReadTree() {
  static const Tree tree = [] {
    Tree t;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory()) {
        if (IsMadeFolder(name)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      const fs::path relative = fs::relative(it->path(), kSource);
      t.files.push_back(relative.generic_string());
      if (IsPage(relative)) continue;
      const std::string text = ReadWhole(it->path());
      if (IsBuildFile(relative)) t.buildText += text;
      for (size_t i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < text.size() && IsWordChar(text[j])) ++j;
        t.words.insert(text.substr(i, j - i));
        i = j;
      }
      if (relative.generic_string().rfind("tests/", 0) == 0) CollectTestNames(text, &t.testNames);
      // Each row of the table of host cases is a test on every host.
      if (relative.generic_string() == "tests/host_cases.tsv") {
        std::istringstream rows(text);
        for (std::string row; std::getline(rows, row);)
          if (!row.empty() && row[0] != '#') t.testNames.insert("HostCases." + row.substr(0, row.find('\t')));
      }
    }
    return t;
  }();
  return tree;
}

struct Named {
  std::string page;
  int line;
  std::string text;
};

// Everything a page puts in backticks, with where it stands.
std::vector<Named> ReadNamed(const char* page) {
  std::vector<Named> named;
  std::istringstream in(ReadWhole(kSource / page));
  std::string text = in.str();
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
    if (text[i] != '`') continue;
    // A doubled backtick opens a span that may hold single ones: skip it.
    if (i + 1 < text.size() && text[i + 1] == '`') {
      size_t end = text.find("``", i + 2);
      if (end == std::string::npos) break;
      line += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
      i = end + 1;
      continue;
    }
    size_t end = text.find('`', i + 1);
    if (end == std::string::npos) break;
    named.push_back({page, line, text.substr(i + 1, end - i - 1)});
    line += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
    i = end;
  }
  return named;
}

// A glob of * alone, as the pages write them (cmake/mingw-*.cmake).
bool MatchesGlob(const std::string& pattern, const std::string& text) {
  size_t star = pattern.find('*');
  if (star == std::string::npos) return pattern == text;
  const std::string head = pattern.substr(0, star);
  const std::string rest = pattern.substr(star + 1);
  if (text.compare(0, head.size(), head) != 0) return false;
  for (size_t from = head.size(); from <= text.size(); ++from) {
    if (MatchesGlob(rest, text.substr(from))) return true;
  }
  return false;
}

// A path names a file or folder of the tree, whole (platform/posix), by its
// end (surface.h, win32/win32_system.h) or without the extension of its
// source and header (core/system); or a file the build made in the run folder
// (maps/scores.file); or one that the build or the game makes under a name the
// tree spells out (tools/zorpa_datagen_import.cmake, zorpa.js).
bool PathExists(const std::string& path) {
  std::string wanted = path;
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  while (!wanted.empty() && wanted.back() == '/') wanted.pop_back();
  if (fs::exists(kRunDir / wanted)) return true;
  if (ReadTree().buildText.find(wanted) != std::string::npos) return true;
  const bool bare = fs::path(wanted).extension().empty();
  for (const std::string& file : ReadTree().files) {
    std::vector<std::string> parts;
    std::istringstream in(file);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    for (size_t first = 0; first < parts.size(); ++first) {
      std::string joined;
      for (size_t last = first; last < parts.size(); ++last) {
        joined += (last == first ? "" : "/") + parts[last];
        if (MatchesGlob(wanted, joined)) return true;
        if (bare && (MatchesGlob(wanted + ".cpp", joined) || MatchesGlob(wanted + ".h", joined))) return true;
      }
    }
  }
  return false;
}

bool LooksLikePath(const std::string& text) {
  if (text.find("://") != std::string::npos) return false;
  if (text.find_first_of(" <>$~=") != std::string::npos) return false;
  if (text.find('/') != std::string::npos) return true;
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return false;
  static const std::set<std::string> kExtensions = {"cpp", "h",   "js",  "html", "sh",   "cmake", "txt", "md",
                                                    "in",  "bmp", "wav", "map",  "file", "supp",  "json"};
  return kExtensions.count(text.substr(dot + 1)) > 0;
}

// A name of code: an identifier, or several joined by :: or . (a field of a
// record, an enumerator), perhaps called () or a family named by its start (VK_*).
bool LooksLikeCodeName(const std::string& text, std::vector<std::string>* parts, bool* prefix) {
  std::string body = text;
  *prefix = false;
  if (body.size() > 2 && body.compare(body.size() - 2, 2, "()") == 0) body.resize(body.size() - 2);
  if (!body.empty() && body.back() == '*') {
    *prefix = true;
    body.pop_back();
  }
  parts->clear();
  size_t i = 0;
  while (i < body.size()) {
    size_t j = i;
    while (j < body.size() && IsWordChar(body[j])) ++j;
    if (j == i) return false;
    parts->push_back(body.substr(i, j - i));
    if (j == body.size()) break;
    if (body.compare(j, 2, "::") == 0) {
      i = j + 2;
    } else if (body[j] == '.') {
      i = j + 1;
    } else {
      return false;
    }
  }
  if (parts->empty() || std::isdigit(static_cast<unsigned char>((*parts)[0][0])) != 0) return false;
  // A lower-case single word is prose set in code type (a command, a value), not a routine.
  const std::string& first = (*parts)[0];
  bool hasUpper = std::any_of(first.begin(), first.end(),
                              [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
  return parts->size() > 1 || hasUpper || first.find('_') != std::string::npos;
}

bool WordExists(const std::string& word, bool prefix) {
  const std::set<std::string>& words = ReadTree().words;
  if (!prefix) return words.count(word) > 0;
  auto it = words.lower_bound(word);
  return it != words.end() && it->compare(0, word.size(), word) == 0;
}

TEST(Pages, EveryFileAndRoutineAPageNamesExists) {
  for (const char* page : kPages) {
    for (const Named& named : ReadNamed(page)) {
      std::vector<std::string> parts;
      bool prefix = false;
      if (LooksLikePath(named.text)) {
        // What the build makes lies in the build folders, not in the tree.
        if (named.text.rfind("build", 0) == 0) continue;
        EXPECT_TRUE(PathExists(named.text)) << named.page << ":" << named.line << ": no file " << named.text;
      } else if (LooksLikeCodeName(named.text, &parts, &prefix)) {
        for (size_t i = 0; i < parts.size(); ++i) {
          const bool last = i + 1 == parts.size();
          EXPECT_TRUE(WordExists(parts[i], prefix && last))
              << named.page << ":" << named.line << ": no code names " << parts[i] << " (in " << named.text << ")";
        }
      }
    }
  }
}

// HACKING's rule: a header says what its file holds, in its opening comment.
TEST(Pages, EveryHeaderOpensWithAComment) {
  for (const std::string& file : ReadTree().files) {
    if (fs::path(file).extension() != ".h") continue;
    EXPECT_EQ(ReadWhole(kSource / file).rfind("//", 0), 0u) << file << " opens with no comment";
  }
}

// The names of the behaviour page's entries: each line "- `Name`: ...".
std::vector<Named> ReadBehaviourNames() {
  std::vector<Named> names;
  std::istringstream in(ReadWhole(kSource / "docs/behaviour.md"));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("- `", 0) != 0) continue;
    size_t end = line.find('`', 3);
    if (end == std::string::npos || line.compare(end, 2, "`:") != 0) continue;
    names.push_back({"docs/behaviour.md", number, line.substr(3, end - 3)});
  }
  return names;
}

// Each behaviour's name marks the code that does it and names a test that proves it.
TEST(Pages, EveryBehaviourNameMarksItsCodeAndATest) {
  const std::vector<Named> names = ReadBehaviourNames();
  ASSERT_FALSE(names.empty()) << "no entries read from docs/behaviour.md";
  std::set<std::string> codeWords;
  for (const std::string& file : ReadTree().files) {
    if (file.rfind("tests/", 0) == 0 || IsPage(file)) continue;
    const std::string text = ReadWhole(kSource / file);
    for (const Named& name : names) {
      if (codeWords.count(name.text) > 0) continue;
      for (size_t at = text.find(name.text); at != std::string::npos; at = text.find(name.text, at + 1)) {
        const size_t end = at + name.text.size();
        if ((at == 0 || !IsWordChar(text[at - 1])) && (end == text.size() || !IsWordChar(text[end]))) {
          codeWords.insert(name.text);
          break;
        }
      }
    }
  }
  for (const Named& name : names) {
    EXPECT_TRUE(codeWords.count(name.text) > 0)
        << name.page << ":" << name.line << ": " << name.text << " marks no code outside tests/";
    const std::set<std::string>& tests = ReadTree().testNames;
    EXPECT_TRUE(std::any_of(tests.begin(), tests.end(),
                            [&](const std::string& test) { return test.find(name.text) != std::string::npos; }))
        << name.page << ":" << name.line << ": no test's name holds " << name.text;
  }
}

}  // namespace
