// The game as a player installs it: the layout the install rules give, the
// command that prepares each player's own folder, and the Debian package.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/real_screen.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Finished {
  int status = -1;
  std::string out, err;
};

// Runs a command from / to its end. NAME=VALUE entries set a variable, a bare
// NAME removes one.
Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const fs::path& scratch) {
  const fs::path outPath = scratch / ".out", errPath = scratch / ".err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir("/") != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    for (const std::string& e : environment) {
      if (e.find('=') == std::string::npos) unsetenv(e.c_str());
      else putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Finished f;
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.out = ReadFile(outPath);
  f.err = ReadFile(errPath);
  fs::remove(outPath), fs::remove(errPath);
  return f;
}

bool Installed(const std::string& tool) {
  return RunToEnd({"sh", "-c", "command -v " + tool}, {}, fs::temp_directory_path()).status == 0;
}

// A scratch folder anyone may enter, so a test can run the command as another
// player; removed at the end.
struct Scratch {
  ScratchFolder folder{"install"};
  const fs::path root = folder.path();
  Scratch() {
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
};

// What `make install DESTDIR=root` does, with the default prefix. Naming the
// (only) component keeps the list of installed files that make uninstall
// reads as the player's own install left it.
// An empty root installs straight into the prefix, as on a real system.
bool InstallInto(const fs::path& root, const fs::path& scratch, const fs::path& prefix = "/usr/local") {
  return RunToEnd({"cmake", "--install", ZORPA_BUILD_DIR, "--prefix", prefix.string(), "--component", "Unspecified"},
                  {root.empty() ? "DESTDIR" : "DESTDIR=" + root.string()}, scratch)
             .status == 0;
}

// Every file of an installation, below its prefix.
std::set<std::string> ExpectedLayout() {
  std::set<std::string> files = {"games/zorpa",
                                 "lib/games/zorpa/zorpa",
                                 "share/applications/zorpa.desktop",
                                 std::string("share/metainfo/") + ZORPA_APP_ID + ".metainfo.xml",
                                 "share/man/man6/zorpa.6.gz",
                                 "share/doc/zorpa/copyright",
                                 "share/doc/zorpa/changelog.gz",
                                 "share/games/zorpa/maps/help.file",
                                 "share/games/zorpa/maps/scores.file"};
  for (int size : {16, 32, 48, 64, 128, 256})
    files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/zorpa.png");
  for (int level = 1; level <= 30; ++level) files.insert("share/games/zorpa/maps/" + std::to_string(level) + ".map");
  // The pictures and sounds are the ones the build's run folder holds.
  for (const char* folder : {"gfx", "sounds"})
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(ZORPA_RUN_DIR) / folder))
      files.insert(std::string("share/games/zorpa/") + folder + "/" + e.path().filename().string());
  return files;
}

std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
  return files;
}

std::set<std::string> FoldersUnder(const fs::path& root) {
  std::set<std::string> folders;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_directory()) folders.insert(fs::relative(e.path(), root).string());
  return folders;
}

// Every entry of a tree with its kind, permissions and contents, to show that
// nothing in it changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const fs::file_status s = e.symlink_status();
    std::string what = std::to_string(static_cast<int>(s.type())) + " " +
                       std::to_string(static_cast<int>(s.permissions()));
    if (fs::is_symlink(s)) what += " -> " + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(s)) what += " " + ReadFile(e.path());
    entries[fs::relative(e.path(), root).string()] = what;
  }
  return entries;
}

// The folder the command made: the installed data reachable from it, and the
// player's own table, a file of its own.
void ExpectPlayersFolder(const fs::path& folder, const fs::path& data) {
  for (const char* shared : {"gfx", "sounds"}) EXPECT_EQ(fs::canonical(folder / shared), fs::canonical(data / shared));
  for (const fs::directory_entry& e : fs::directory_iterator(data / "maps")) {
    const std::string name = e.path().filename().string();
    if (name != "scores.file") {
      EXPECT_EQ(fs::canonical(folder / "maps" / name), fs::canonical(e.path())) << name;
    }
  }
  const fs::path table = folder / "maps/scores.file";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(table)));
}

// The command of an installed tree whose game is a stand-in that prints the
// folder it was started in, so the command's work shows without a display.
class InstallCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallInto(tree, scratch.root));
    WriteFile(prefix / "lib/games/zorpa/zorpa", "#!/bin/sh\npwd -P\n");
    fs::create_directory(home);
  }
  Finished Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const fs::path& command) {
    std::vector<std::string> argv;
    // Permissions do not hold back root, so a test running as root plays as
    // nobody where they matter.
    if (asSomeoneElse && geteuid() == 0) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    argv.push_back(command.string());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunToEnd(argv, environment, scratch.root);
  }
  Finished Start(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME"};
    env.insert(env.end(), environment.begin(), environment.end());
    return Start(arguments, env, prefix / "games/zorpa");
  }
  Scratch scratch;
  const fs::path tree = scratch.root / "root";
  const fs::path prefix = tree / "usr/local";
  const fs::path data = prefix / "share/games/zorpa";
  const fs::path home = scratch.root / "home";
  bool asSomeoneElse = false;
};

TEST_F(InstallCommand, InstallsTheWholeLayoutUnderThePrefix) {
  EXPECT_EQ(FilesUnder(prefix), ExpectedLayout());
  EXPECT_EQ(FilesUnder(tree).size(), FilesUnder(prefix).size()) << "something installed outside the prefix";
  EXPECT_EQ(ReadFile(data / "maps/scores.file"), ReadFile(std::string(ZORPA_BUILD_DIR) + "/tools/scores.file"))
      << "the table installed is not the starting one";
}

TEST_F(InstallCommand, DesktopEntryAndMetainfoValidate) {
  const fs::path desktop = prefix / "share/applications/zorpa.desktop";
  const fs::path metainfo = prefix / "share/metainfo" / (std::string(ZORPA_APP_ID) + ".metainfo.xml");
  if (!Installed("desktop-file-validate") || !Installed("appstreamcli"))
    GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed (tools/install-deps.sh installs them)";
  Finished d = RunToEnd({"desktop-file-validate", desktop.string()}, {}, scratch.root);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.out + d.err, "");
  // Strict, as a software centre's catalogue checks it; no network here.
  Finished a = RunToEnd({"appstreamcli", "validate", "--strict", "--no-net", metainfo.string()}, {}, scratch.root);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
}

TEST_F(InstallCommand, HelpAndVersionPrintAndEveryOtherArgumentIsRefused) {
  const std::string usage = "usage: zorpa [--help | --version]\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string outStart, err;
  };
  const Case cases[] = {
      {{"--help"}, 0, usage, ""}, {{"--version"}, 0, "zorpa 1.0\n", ""},   {{"--fullscreen"}, 2, "", usage},
      {{""}, 2, "", usage},       {{"--help", "--version"}, 2, "", usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    Finished f = Start(c.arguments);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.out.substr(0, c.outStart.size()), c.outStart);
    if (c.status == 0 && c.outStart != usage) {
      EXPECT_EQ(f.out, c.outStart);
    }
    EXPECT_EQ(f.err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(home)) << "the game's folder was made without starting the game";
}

TEST_F(InstallCommand, PlayersFolderFollowsXdgDataHome) {
  const fs::path xdg = scratch.root / "xdg/data";
  struct Case {
    std::string environment;
    fs::path folder;  // below the case's own home
  };
  const Case cases[] = {
      {"XDG_DATA_HOME=" + xdg.string(), xdg / "zorpa"},
      {"XDG_DATA_HOME", ".local/share/zorpa"},
      {"XDG_DATA_HOME=", ".local/share/zorpa"},
      {"XDG_DATA_HOME=relative/data", ".local/share/zorpa"},  // to be ignored, not taken from /
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const fs::path caseHome = scratch.root / ("home" + std::to_string(++n));
    fs::create_directory(caseHome);
    Finished f = Start({}, {"HOME=" + caseHome.string(), c.environment}, prefix / "games/zorpa");
    const fs::path folder = caseHome / c.folder;  // an absolute folder stays as it is
    ASSERT_EQ(f.status, 0) << f.err;
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(f.out, fs::canonical(folder).string() + "\n") << "the game did not start in the player's folder";
    ExpectPlayersFolder(folder, data);
    EXPECT_EQ(ReadFile(folder / "maps/scores.file"), ReadFile(data / "maps/scores.file"));
  }
}

TEST_F(InstallCommand, LaterStartsKeepThePlayersFilesAndFollowAMovedOrUpgradedInstallation) {
  ASSERT_EQ(Start().status, 0);
  const fs::path folder = home / ".local/share/zorpa";
  WriteFile(folder / "maps/scores.file", "MINE 99\r\n\xA9\r\n");
  fs::remove(folder / "maps/7.map");
  WriteFile(folder / "maps/7.map", "the player's own level");
  // An upgrade with a level more, one less and a new starting table, then the
  // whole installation moved elsewhere.
  WriteFile(data / "maps/31.map", "a new level");
  fs::remove(data / "maps/30.map");
  WriteFile(data / "maps/scores.file", "NEW 1\r\n\xA9\r\n");
  const fs::path moved = scratch.root / "moved";
  fs::rename(tree, moved);
  const fs::path movedData = moved / "usr/local/share/games/zorpa";

  Finished f = Start({}, {"HOME=" + home.string(), "XDG_DATA_HOME"}, moved / "usr/local/games/zorpa");
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(ReadFile(folder / "maps/scores.file"), "MINE 99\r\n\xA9\r\n");
  EXPECT_EQ(ReadFile(folder / "maps/7.map"), "the player's own level");
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "maps/30.map")));
  fs::remove(movedData / "maps/7.map");  // the player's file stands in its place
  ExpectPlayersFolder(folder, movedData);
}

// PlayersTableLinkStays: a table that is a link stays one, even while it leads
// nowhere; the game follows it, and no starting table is put in its place.
TEST_F(InstallCommand, PlayersTableLinkStaysWhereItLeadsNowhere) {
  ASSERT_EQ(Start().status, 0);
  const fs::path table = home / ".local/share/zorpa/maps/scores.file";
  const fs::path nowhere = home / "gone/scores.file";
  fs::remove(table);
  fs::create_symlink(nowhere, table);
  Finished f = Start();
  ASSERT_EQ(f.status, 0) << f.err;
  ASSERT_TRUE(fs::is_symlink(table));
  EXPECT_EQ(fs::read_symlink(table), nowhere);
  EXPECT_FALSE(fs::exists(nowhere));
}

// KilledFirstStartLeavesNoLitter: a first start killed half way leaves its
// unfinished folder; the next start clears it, but not one whose start is
// still running.
TEST_F(InstallCommand, KilledFirstStartLeavesNoLitterOnceTheNextStartRuns) {
  const fs::path share = home / ".local/share";
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const fs::path dead = share / (".zorpa.new." + std::to_string(gone));
  const fs::path live = share / (".zorpa.new." + std::to_string(getpid()));
  for (const fs::path& left : {dead, live}) {
    fs::create_directories(left / "maps");
    WriteFile(left / "maps/.scores.file.new", "half a table");
  }
  Finished f = Start();
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live / "maps/.scores.file.new"));
  ExpectPlayersFolder(share / "zorpa", data);
}

TEST_F(InstallCommand, FolderThatCannotBeMadeSaysSoOnceAndLeavesNothingHalfMade) {
  asSomeoneElse = true;
  const fs::path readOnly = scratch.root / "read-only", plainFile = scratch.root / "file";
  const fs::path open = scratch.root / "open";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  WriteFile(plainFile, "");
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all);
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    fs::path watched;  // stays as it was
    fs::path folder;
    bool tableUnreadable;
  };
  const Case cases[] = {
      {"a read-only home", {"HOME=" + readOnly.string()}, readOnly, readOnly / ".local/share/zorpa", false},
      {"a home that is a file", {"HOME=" + plainFile.string()}, plainFile, plainFile / ".local/share/zorpa", false},
      // Fails half way, once the folder has been begun.
      {"an unreadable starting table", {"XDG_DATA_HOME=" + open.string()}, open, open / "zorpa", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(data / "maps/scores.file", c.tableUnreadable ? fs::perms::none
                                                                 : fs::perms::owner_read | fs::perms::owner_write |
                                                                       fs::perms::group_read | fs::perms::others_read);
    const auto before = fs::is_directory(c.watched) ? Snapshot(c.watched) : std::map<std::string, std::string>{};
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME"};
    env.insert(env.end(), c.environment.begin(), c.environment.end());
    Finished f = Start({}, env, prefix / "games/zorpa");
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.out, "") << "the game started";
    const std::string start = "zorpa: cannot make your game folder " + c.folder.string() + ": ";
    EXPECT_EQ(f.err.substr(0, start.size()), start) << f.err;
    EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;
    EXPECT_EQ(f.err.back(), '\n');
    if (fs::is_directory(c.watched)) {
      EXPECT_EQ(Snapshot(c.watched), before);
    }
  }
}

// make uninstall after make install, staged under a DESTDIR and straight into
// a prefix as on a real system, each also with files that are not the game's
// beside its own: one in a shared folder, one a player left in the game's data.
TEST(Uninstall, LeavesOnlyThePrefixWhenStagedAndTheSharedFoldersOnARealSystem) {
  const std::set<std::string> own = {"share/games/zorpa", "lib/games/zorpa", "share/doc/zorpa"};
  const char* foreign[] = {"share/applications/other.desktop", "share/games/zorpa/maps/notes.txt"};
  for (bool staged : {true, false})
    for (bool withForeign : {false, true}) {
      SCOPED_TRACE(std::string(staged ? "staged" : "real system") + (withForeign ? ", with others' files" : ""));
      Scratch scratch;
      const fs::path root = scratch.root / "root";
      const fs::path prefix = staged ? fs::path("/usr/local") : root / "usr/local";
      const fs::path installed = staged ? root / "usr/local" : prefix;
      ASSERT_TRUE(InstallInto(staged ? root : fs::path(), scratch.root, prefix));
      std::set<std::string> expected = {"usr", "usr/local"};
      if (!staged)
        for (const std::string& folder : FoldersUnder(installed)) {
          bool isOwn = false;
          for (const std::string& o : own) isOwn = isOwn || folder == o || folder.rfind(o + "/", 0) == 0;
          if (!isOwn) expected.insert("usr/local/" + folder);
        }
      std::set<std::string> left;
      if (withForeign)
        for (const char* file : foreign) {
          WriteFile(installed / file, "not the game's");
          left.insert(std::string("usr/local/") + file);
          for (fs::path folder = fs::path("usr/local") / file; folder.has_parent_path();)
            expected.insert((folder = folder.parent_path()).string());
        }
      // The list of files the install made, as make install keeps it.
      const fs::path build = scratch.root / "build";
      fs::create_directory(build);
      std::ofstream manifest(build / "install_manifest.txt");
      for (const std::string& file : ExpectedLayout()) manifest << (prefix / file).string() << "\n";
      manifest.close();

      std::vector<std::string> make = {
          "make", "-C", ZORPA_SOURCE_DIR, "uninstall", "BUILD=" + build.string(), "PREFIX=" + prefix.string()};
      if (staged) make.push_back("DESTDIR=" + root.string());
      Finished f = RunToEnd(make, {"MAKEFLAGS", "MFLAGS"}, scratch.root);
      ASSERT_EQ(f.status, 0) << f.out << f.err;
      EXPECT_EQ(FilesUnder(root), left);
      EXPECT_EQ(FoldersUnder(root), expected);
    }
}

// A player's first starts of an installed game, from /, with a home of their
// own and on a display: the menu appears; a lost game and a typed name go into
// the player's table; a later start keeps it; the installed tree is untouched.
void PlayAndKeepTheTable(const fs::path& command, const fs::path& tree, const fs::path& data) {
  RealGame real;
  const fs::path home = fs::path(real.folder()) / "home";
  fs::create_directory(home);
  const fs::path table = home / ".local/share/zorpa/maps/scores.file";
  const auto installed = Snapshot(tree);
  const Picture logo((data / "gfx/zorpa.bmp").string(), 640, 480);
  const Picture letters((data / "gfx/letters.bmp").string(), 752, 80);
  auto startToMenu = [&]() {
    // The game draws its own pointer where it first finds it, since start-up
    // throws away the moves it sees: keep it off the title picture.
    ASSERT_TRUE(real.Xdotool({"mousemove", "320", "440"}));
    ASSERT_TRUE(real.StartCommand({command.string()}, {"HOME=" + home.string(), "XDG_DATA_HOME"}, "/"));
    ASSERT_TRUE(real.WaitForWindow(10s));
    ASSERT_TRUE(real.WaitForScreen([&](const Screenshot& s) { return Shows(s, logo, 0, 0, true, 0, 200); }, 20s))
        << "no menu";
  };
  auto quit = [&]() {
    ASSERT_TRUE(real.Xdotool({"key", "Escape"}));
    ASSERT_TRUE(real.WaitForExit(10s));
  };

  startToMenu();
  EXPECT_EQ(ReadFile(table), ReadFile(data / "maps/scores.file"));
  quit();
  // A table any finished game beats, so a name is asked for.
  std::string low;
  for (int i = 0; i < 10; ++i) low += "low -" + std::to_string(900000 + i) + "\r\n";
  WriteFile(table, low + "\xA9\r\n");

  startToMenu();
  ASSERT_TRUE(LoseAGameToNameEntry(real, letters)) << "no name entry";
  ASSERT_TRUE(real.Xdotool({"type", "--delay", "60", "ace"}));
  ASSERT_TRUE(real.Xdotool({"key", "Return"}));
  std::string saved;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < end && saved.rfind("ace ", 0) != 0; std::this_thread::sleep_for(50ms))
    saved = ReadFile(table);
  ASSERT_EQ(saved.rfind("ace ", 0), 0u) << "the table holds:\n"
                                        << saved << "the windows shown:\n"
                                        << real.Query({"xwininfo", "-root", "-tree"});
  quit();

  startToMenu();
  quit();
  EXPECT_EQ(ReadFile(table), saved);
  EXPECT_TRUE(Snapshot(tree) == installed) << "the installed tree changed";
}

TEST(RealInstall, PlayersTableIsKeptInTheirHomeAndTheInstalledTreeIsUntouched) {
  Scratch scratch;
  const fs::path tree = scratch.root / "root";
  ASSERT_TRUE(InstallInto(tree, scratch.root));
  PlayAndKeepTheTable(tree / "usr/local/games/zorpa", tree, tree / "usr/local/share/games/zorpa");
}

TEST(RealPackage, DebHoldsTheLayoutLintsCleanAndPlaysUnpacked) {
  Scratch scratch;
  Finished made = RunToEnd(
      {"make", "-C", ZORPA_SOURCE_DIR, "deb", "BUILD=" + (scratch.root / "build").string(), "JOBS=4"},
      {"MAKEFLAGS", "MFLAGS"}, scratch.root);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  std::vector<fs::path> debs;
  for (const fs::directory_entry& e : fs::directory_iterator(scratch.root / "build"))
    if (e.path().extension() == ".deb") debs.push_back(e.path());
  ASSERT_EQ(debs.size(), 1u);
  const std::string arch = RunToEnd({"dpkg", "--print-architecture"}, {}, scratch.root).out;
  EXPECT_EQ(debs[0].filename().string() + "\n", "zorpa_1.0_" + arch.substr(0, arch.size() - 1) + ".deb\n");

  std::set<std::string> listed;
  Finished list = RunToEnd({"sh", "-c", "dpkg-deb -c '" + debs[0].string() + "' | awk '{print $6}'"}, {}, scratch.root);
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.back() != '/') listed.insert(line.substr(std::string("./usr/").size()));
  EXPECT_EQ(listed, ExpectedLayout());
  Finished fields = RunToEnd({"dpkg-deb", "-f", debs[0].string(), "Depends"}, {}, scratch.root);
  EXPECT_NE(fields.out.find("libsdl2"), std::string::npos) << "dependencies not worked out: " << fields.out;

  bool linted = Installed("lintian");
  if (linted) {
    Finished lint = RunToEnd({"lintian", "--fail-on", "error,warning", debs[0].string()}, {}, scratch.root);
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  }

  const fs::path root = scratch.root / "root";
  ASSERT_EQ(RunToEnd({"dpkg", "-x", debs[0].string(), root.string()}, {}, scratch.root).status, 0);
  PlayAndKeepTheTable(root / "usr/games/zorpa", root, root / "usr/share/games/zorpa");
  if (!linted)
    GTEST_SKIP() << "lintian is not installed (tools/install-deps.sh installs it): the package was not linted";
}

}  // namespace
