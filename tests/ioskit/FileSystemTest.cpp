#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <dirent.h>

#include "ioskit/foundation/Bundle.h"
#include "ioskit/foundation/FileManager.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using ioskit::Bundle;
using ioskit::FileManager;
using ioskit::StandardDirectories;
using support::ScopedEnv;
using support::TempFolder;

namespace {

std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

TEST(FileManagerTest, ContentsAtPathReadsOnlyWholeRegularFiles) {
  TempFolder dir;
  std::string file = dir.write("a.bin", std::string("ab\0cd", 5));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(FileManager::contentsAtPath(file, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 0, 'c', 'd'}));

  // A directory opens fine on Linux; it must still not read as a file.
  EXPECT_FALSE(FileManager::contentsAtPath(dir.path(), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(FileManager::contentsAtPath(dir.file("missing"), bytes));
  EXPECT_FALSE(FileManager::contentsAtPath("", bytes));
  EXPECT_FALSE(FileManager::contentsAtPath(file, bytes, 4));  // larger than the caller allows
  // A character device reports no usable size.
  EXPECT_FALSE(FileManager::contentsAtPath("/dev/zero", bytes));

  std::string empty = dir.write("empty", "");
  EXPECT_TRUE(FileManager::contentsAtPath(empty, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(FileManagerTest, CreateDirectoryMakesParentsAndRefusesAFileInTheWay) {
  TempFolder dir;
  EXPECT_TRUE(FileManager::createDirectoryAtPath(dir.file("x/y/z")));
  EXPECT_TRUE(FileManager::isDirectory(dir.file("x/y/z")));
  EXPECT_TRUE(FileManager::createDirectoryAtPath(dir.file("x/y/z/")));  // again, trailing slash
  dir.write("f", "file");
  EXPECT_FALSE(FileManager::createDirectoryAtPath(dir.file("f")));
  EXPECT_FALSE(FileManager::createDirectoryAtPath(dir.file("f/sub")));
  EXPECT_FALSE(FileManager::createDirectoryAtPath(""));
}

TEST(FileManagerTest, WriteAtomicallyReplacesTheFileAndLeavesNoTemporary) {
  TempFolder dir;
  std::string path = dir.write("settings", "old");
  ASSERT_TRUE(FileManager::writeAtomically(path, "new contents", 12));
  EXPECT_EQ(dir.read("settings"), "new contents");
  EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"settings"});

  EXPECT_FALSE(FileManager::writeAtomically(dir.file("missing/settings"), "x", 1));
  EXPECT_FALSE(FileManager::writeAtomically(dir.path() + "/", "x", 1));
  // A directory where the file should go: the write fails and the directory is untouched.
  FileManager::createDirectoryAtPath(dir.file("taken"));
  EXPECT_FALSE(FileManager::writeAtomically(dir.file("taken"), "x", 1));
  EXPECT_TRUE(FileManager::isDirectory(dir.file("taken")));
  EXPECT_EQ(listFolder(dir.path()).size(), 2u);
}

// Writes that die part-way leave their temporaries; the next successful write of the same target
// removes them, and nothing else: not the temporaries of other targets, not names of another shape, not
// a directory, and not the temporary of a write still going on (it holds a lock on it).
TEST(FileManagerTest, ASuccessfulWriteRemovesTheTemporariesOfWritesThatDied) {
  TempFolder dir;
  const std::string path = dir.write("settings", "old");
  const std::string large(64 * 1024, 'x');
  for (int i = 0; i < 3; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Files may not grow past 4 KiB in the child, so it dies in the middle of writing.
      struct rlimit limit = {4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      FileManager::writeAtomically(path, large.data(), large.size());
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  }
  ASSERT_EQ(listFolder(dir.path()).size(), 4u);  // the target and three temporaries

  const std::vector<std::string> kept = {"other.Ab12Cd",     "settings.keep",   "settings.Ab12C",
                                         "settings.Ab12Cd7", "settings.Ab-2Cd", "xsettings.Ab12Cd",
                                         "settings.Live01"};
  for (const std::string& name : kept) dir.write(name, "unrelated");
  FileManager::createDirectoryAtPath(dir.file("settings.Dir123"));
  const int live = ::open(dir.file("settings.Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  ASSERT_TRUE(FileManager::writeAtomically(path, "new", 3));
  ::close(live);
  EXPECT_EQ(dir.read("settings"), "new");
  std::vector<std::string> expected = kept;
  expected.push_back("settings");
  expected.push_back("settings.Dir123");
  std::vector<std::string> left = listFolder(dir.path());
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// Each damaged copy keeps its own name: moving a file aside never replaces one moved aside before. A
// directory in the way counts as taken too, and when every name is taken the file stays where it is.
TEST(FileManagerTest, MoveAsideAsCorruptKeepsEveryEarlierCopy) {
  TempFolder dir;
  const std::string path = dir.file("scores");
  const std::string names[] = {path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"};
  ASSERT_TRUE(FileManager::createDirectoryAtPath(path + ".corrupt.1"));
  dir.write("scores", "first");
  EXPECT_EQ(FileManager::moveAsideAsCorrupt(path), names[0]);
  dir.write("scores", "second");
  EXPECT_EQ(FileManager::moveAsideAsCorrupt(path), names[2]);
  EXPECT_EQ(dir.read("scores.corrupt"), "first");
  EXPECT_EQ(dir.read("scores.corrupt.2"), "second");
  EXPECT_TRUE(FileManager::isDirectory(names[1]));

  dir.write("scores", "third");
  errno = 0;
  EXPECT_EQ(FileManager::moveAsideAsCorrupt(path, 3), "");
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("scores"), "third");
  errno = 0;
  EXPECT_EQ(FileManager::moveAsideAsCorrupt(dir.file("missing")), "");
  EXPECT_EQ(errno, ENOENT);
}

TEST(BundleTest, LooksUpResourcesOnlyInsideTheBundle) {
  TempFolder root;
  root.write("secret.txt", "outside");
  root.write("app/top.png", "1");
  root.write("app/fonts/a.ttf", "2");
  Bundle bundle(root.file("app/"));
  EXPECT_EQ(bundle.resourcePath(), root.file("app"));

  struct Case {
    std::string file;
    std::string directory;
    std::string expected;
  };
  const Case cases[] = {
      {"top.png", "", root.file("app/top.png")},
      {"a.ttf", "fonts/", root.file("app/fonts/a.ttf")},
      {"a.ttf", "fonts", root.file("app/fonts/a.ttf")},
      {"fonts", "", root.file("app/fonts")},
      {"missing.png", "", ""},
      {"a.ttf", "", ""},
      {"", "", ""},
      // Each of these names a file that exists, but outside the bundle.
      {"secret.txt", "../", ""},
      {"../secret.txt", "", ""},
      {"secret.txt", "fonts/../..", ""},
      {root.file("secret.txt"), "", ""},
      {"secret.txt", root.path(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory + " | " + c.file);
    EXPECT_EQ(bundle.pathForResource(c.file, c.directory), c.expected);
  }
}

TEST(BundleTest, MainBundleComesFromTheEnvironmentOrSitsNextToTheExecutable) {
  {
    ScopedEnv env("IOSKIT_BUNDLE", "/some/where/");
    EXPECT_EQ(Bundle::mainBundle().resourcePath(), "/some/where");
  }
  ScopedEnv env("IOSKIT_BUNDLE", std::nullopt);
  EXPECT_EQ(Bundle::mainBundle().resourcePath(), std::string(MIRELO_BUNDLE_DIR));
}

TEST(BundleTest, ContainedRelativePaths) {
  const std::pair<const char*, bool> cases[] = {
      {"a/b.png", true}, {"", true},      {"..a/b", true},   {"a../b", true}, {"./a", true},
      {"..", false},     {"../a", false}, {"a/../b", false}, {"a/..", false}, {"/a", false},
  };
  for (const auto& [path, contained] : cases)
    EXPECT_EQ(ioskit::isContainedRelativePath(path), contained) << path;
}

TEST(StandardDirectoriesTest, FoldersFollowTheXdgVariablesAndAreCreated) {
  TempFolder dir;
  ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
  ScopedEnv cache("XDG_CACHE_HOME", dir.file("cache/"));
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
  ScopedEnv home("HOME", std::nullopt);
  EXPECT_EQ(StandardDirectories::documentsDirectory(), dir.file("data/pelvarin"));
  EXPECT_EQ(StandardDirectories::cachesDirectory(), dir.file("cache/pelvarin"));
  EXPECT_EQ(StandardDirectories::preferencesDirectory(), dir.file("config/pelvarin"));
  EXPECT_TRUE(FileManager::isDirectory(dir.file("data/pelvarin")));
  EXPECT_TRUE(FileManager::isDirectory(dir.file("cache/pelvarin")));
}

TEST(StandardDirectoriesTest, WithoutXdgVariablesFoldersLiveInHome) {
  TempFolder dir;
  ScopedEnv home("HOME", dir.path());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
  EXPECT_EQ(StandardDirectories::documentsDirectory(), dir.file(".local/share/pelvarin"));
  EXPECT_EQ(StandardDirectories::cachesDirectory(), dir.file(".cache/pelvarin"));
  EXPECT_TRUE(FileManager::isDirectory(dir.file(".cache/pelvarin")));
}

TEST(StandardDirectoriesTest, FoldersAreNamedAfterTheApplicationInTheBundlesInformation) {
  TempFolder dir;
  ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
  const struct {
    const char* info;  // Info.plist, or null for none
    const char* folder;
  } cases[] = {
      {"<plist><dict><key>BundleName</key><string>miner</string></dict></plist>", "miner"},
      {nullptr, "pelvarin"},
      {"<plist><dict><key>Other</key><string>x</string></dict></plist>", "pelvarin"},
      {"<plist><array/></plist>", "pelvarin"},
      {"not a property list", "pelvarin"},
      // Names that would lead out of the folder, or make no folder at all, are refused.
      {"<plist><dict><key>BundleName</key><string>../up</string></dict></plist>", "pelvarin"},
      {"<plist><dict><key>BundleName</key><string>..</string></dict></plist>", "pelvarin"},
      {"<plist><dict><key>BundleName</key><string></string></dict></plist>", "pelvarin"},
      {"<plist><dict><key>BundleName</key><integer>3</integer></dict></plist>", "pelvarin"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info ? c.info : "no information");
    // A bundle folder of its own for each case: the name is read once per bundle.
    const std::string bundle = dir.file("bundle" + std::to_string(n++));
    ASSERT_TRUE(FileManager::createDirectoryAtPath(bundle));
    if (c.info) dir.write("bundle" + std::to_string(n - 1) + "/Info.plist", c.info);
    ScopedEnv env("IOSKIT_BUNDLE", bundle);
    EXPECT_EQ(Bundle::applicationName(), c.folder);
    EXPECT_EQ(StandardDirectories::documentsDirectory(), dir.file("data/") + c.folder);
  }
}

TEST(StandardDirectoriesTest, WithoutHomeTheHomeComesFromThePasswordDatabase) {
  ScopedEnv home("HOME", std::nullopt);
  struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(StandardDirectories::homeDirectory(), std::string(pw->pw_dir));
}

}  // namespace
