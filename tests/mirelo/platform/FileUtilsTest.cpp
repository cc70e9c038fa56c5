/*
 * Exercises the FileUtils singleton against a bundle built in a temporary folder, with
 * IOSKIT_BUNDLE and XDG_DATA_HOME pointed into that folder. The fixture writes the files, then
 * destroys and recreates the singleton, so each test starts from a fresh instance created under
 * those variables; its destructor destroys the instance again. The tests cover name resolution
 * through search paths, resolution folders, aliases and the path cache. They also cover whole-file
 * and zip-entry reads, file-system queries and edits, and property-list reading and writing. A
 * last test without the fixture reads the bundle assembled at MIRELO_BUNDLE_DIR.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "mirelo/platform/FileUtils.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using mirelo::ByteBuffer;
using mirelo::FileUtils;
using mirelo::Value;
using mirelo::ValueMap;
using mirelo::ValueType;
using mirelo::ValueVector;
using support::ScopedEnv;
using support::TempFolder;

namespace {

// A file service over a bundle of our own:
//   bundle/a.png  bundle/fonts/f.ttf  bundle/hd/a.png  bundle/hd/b.png  bundle/sub/hd/c.png
// plus a folder "extra" beside the bundle and a file outside it that nothing may reach.
class FileUtilsTest : public ::testing::Test {
 protected:
  // root_ is declared before the two ScopedEnv members, so it is built first and root_.file can be
  // used in their initialisers; reordering the members would break that.
  FileUtilsTest()
      : bundleEnv_("IOSKIT_BUNDLE", root_.file("bundle")), dataEnv_("XDG_DATA_HOME", root_.file("data")) {
    root_.write("bundle/a.png", "A");
    root_.write("bundle/fonts/f.ttf", "F");
    root_.write("bundle/hd/a.png", "HD-A");
    root_.write("bundle/hd/b.png", "HD-B");
    root_.write("bundle/sub/hd/c.png", "C");
    root_.write("extra/x.png", "X");
    root_.write("extra/a.png", "EXTRA-A");
    root_.write("secret.txt", "outside");
    // The instance is rebuilt only after both variables are set, so the new one is created under
    // them rather than under whatever an earlier test left.
    FileUtils::destroyInstance();
    fu_ = FileUtils::getInstance();
  }
  // Destroying the singleton in the body, before the members go, keeps it from outliving the
  // environment variables and the folder it was built on.
  ~FileUtilsTest() override { FileUtils::destroyInstance(); }

  // Absolute path under the bundle, e.g. bundle("hd/a.png") gives <root>/bundle/hd/a.png.
  std::string bundle(const std::string& rel) const { return root_.file("bundle/" + rel); }

  TempFolder root_;
  ScopedEnv bundleEnv_;
  ScopedEnv dataEnv_;
  // Never deleted by the fixture; its lifetime ends through destroyInstance.
  FileUtils* fu_ = nullptr;
};

TEST_F(FileUtilsTest, ResolvesNamesThroughSearchPathsAndResolutionFolders) {
  ASSERT_NE(fu_, nullptr);
  struct Case {
    std::string name;
    std::string expected;
  };
  // An absolute name comes back even when the file is missing, while a relative miss and any name
  // that climbs out of the bundle with .. give the empty string.
  const Case plain[] = {
      {"", ""},
      {"/no/such/file.png", "/no/such/file.png"},  // absolute names are taken as they are
      {"a.png", bundle("a.png")},
      {"fonts/f.ttf", bundle("fonts/f.ttf")},
      {"missing.png", ""},
      {"../secret.txt", ""},
      {"fonts/../../secret.txt", ""},
  };
  for (const auto& c : plain) EXPECT_EQ(fu_->resolvePath(c.name), c.expected) << c.name;

  fu_->setResolutionFolders({"hd"});
  // The getter shows the stored form: the folder gets a trailing slash and an empty folder is
  // appended, so plain names are still tried after hd/.
  EXPECT_EQ(fu_->getResolutionFolders(), (std::vector<std::string>{"hd/", ""}));
  // The folder is inserted between a name's directory and its file name (sub/c.png becomes
  // sub/hd/c.png); fonts/f.ttf has no hd copy and falls back to the empty folder.
  const Case withFolders[] = {
      {"a.png", bundle("hd/a.png")},
      {"b.png", bundle("hd/b.png")},
      {"sub/c.png", bundle("sub/hd/c.png")},
      {"fonts/f.ttf", bundle("fonts/f.ttf")},
  };
  for (const auto& c : withFolders) EXPECT_EQ(fu_->resolvePath(c.name), c.expected) << c.name;

  // Search paths come first, each with every resolution folder; the bundle root is kept last.
  fu_->setResolutionFolders({""});
  fu_->setSearchPaths({root_.file("extra")});
  EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{root_.file("extra/"), ""}));
  // Both extra and the bundle hold an a.png; the search path wins.
  EXPECT_EQ(fu_->resolvePath("a.png"), root_.file("extra/a.png"));
  EXPECT_EQ(fu_->resolvePath("x.png"), root_.file("extra/x.png"));
  EXPECT_EQ(fu_->resolvePath("fonts/f.ttf"), bundle("fonts/f.ttf"));
  // Relative to extra/, ../secret.txt would be <root>/secret.txt, which exists, yet it is still
  // refused.
  EXPECT_EQ(fu_->resolvePath("../secret.txt"), "");
}

TEST_F(FileUtilsTest, ListSettersNormaliseTheirEntries) {
  fu_->setResolutionFolders({"", "hd"});
  // "" is already in the list, so no second empty entry is appended here.
  EXPECT_EQ(fu_->getResolutionFolders(), (std::vector<std::string>{"", "hd/"}));
  fu_->addResolutionFolder("sd", true);
  fu_->addResolutionFolder("", false);
  // true puts sd/ at the front, false appends, and the duplicate empty entry is kept.
  EXPECT_EQ(fu_->getResolutionFolders(), (std::vector<std::string>{"sd/", "", "hd/", ""}));
  fu_->setSearchPaths({"/a", "b"});
  // Search paths get slashes too, and in both cases end with the empty bundle-root entry, even
  // when the list given is empty.
  EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{"/a/", "b/", ""}));
  fu_->setSearchPaths({});
  EXPECT_EQ(fu_->getSearchPaths(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, FoundNamesAreCachedUntilTheCacheIsCleared) {
  EXPECT_EQ(fu_->resolvePath("a.png"), bundle("a.png"));
  // The file behind the first lookup is deleted, so the second answer can only come from the
  // cache.
  ASSERT_EQ(::unlink(bundle("a.png").c_str()), 0);
  EXPECT_EQ(fu_->resolvePath("a.png"), bundle("a.png"));
  // After clearPathCache the lookup goes back to the disk and finds nothing.
  fu_->clearPathCache();
  EXPECT_EQ(fu_->resolvePath("a.png"), "");
  // A miss is not cached: the file is found as soon as it exists.
  root_.write("bundle/a.png", "again");
  EXPECT_EQ(fu_->resolvePath("a.png"), bundle("a.png"));
}

TEST_F(FileUtilsTest, AliasesAreSearchedUnderTheirTargetAndCachedUnderTheRequestedName) {
  ValueMap aliases;
  aliases["icon.png"] = Value("fonts/f.ttf");
  // icon.png is sent to fonts/f.ttf; the lookup searches for the target and returns where it was
  // found.
  fu_->setFilenameAliases(aliases);
  EXPECT_EQ(fu_->resolvePath("icon.png"), bundle("fonts/f.ttf"));
  ASSERT_EQ(::unlink(bundle("fonts/f.ttf").c_str()), 0);
  EXPECT_EQ(fu_->resolvePath("icon.png"), bundle("fonts/f.ttf"));  // cached under the requested name
  EXPECT_EQ(fu_->resolvePath("fonts/f.ttf"), "");                  // but not under the alias target
  // An alias is no way around the bundle's walls.
  aliases["evil.png"] = Value("../secret.txt");
  // A new map replaces the old one; this one still holds icon.png as well.
  fu_->setFilenameAliases(aliases);
  EXPECT_EQ(fu_->resolvePath("evil.png"), "");
}

TEST_F(FileUtilsTest, LoadFilenameAliasesInstallsOnlyAWellFormedVersionOneFile) {
  const std::string head = R"(<plist version="1.0"><dict>)";
  const std::string tail = "</dict></plist>";
  const std::string metadata1 = "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>";
  const std::string filenames = "<key>filenames</key><dict><key>icon.png</key><string>a.png</string></dict>";
  struct Case {
    const char* what;
    std::string contents;
    bool installed;
  };
  // Only the first case has a metadata dictionary with version 1 plus a filenames dictionary; each
  // other case breaks one of those or the XML, and must install no alias.
  const Case cases[] = {
      {"version 1", head + metadata1 + filenames + tail, true},
      {"version 2",
       head + "<key>metadata</key><dict><key>version</key><integer>2</integer></dict>" + filenames + tail,
       false},
      {"no metadata", head + filenames + tail, false},
      {"metadata not a dictionary", head + "<key>metadata</key><integer>1</integer>" + filenames + tail,
       false},
      {"filenames not a dictionary", head + metadata1 + "<key>filenames</key><string>a.png</string>" + tail,
       false},
      {"malformed", head + metadata1 + "<key>filenames", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Aliases from the previous case are cleared so a failed load cannot pass on what an earlier
    // case installed.
    fu_->setFilenameAliases(ValueMap());
    root_.write("bundle/lookup.plist", c.contents);
    // Without this, icon.png cached as bundle/a.png from the version-1 case would still answer in
    // later cases.
    fu_->clearPathCache();
    fu_->loadFilenameAliases("lookup.plist");
    EXPECT_EQ(fu_->resolvePath("icon.png"), c.installed ? bundle("a.png") : "");
  }
  fu_->loadFilenameAliases("missing.plist");  // nothing to load, nothing happens
}

TEST_F(FileUtilsTest, ResolveRelativeToStaysInTheFolderOfTheRelativeFile) {
  const std::string sheet = bundle("sheets/ui.plist");
  // The name joins the relative file's folder sheets/, although sheets/ui.plist itself is never
  // written.
  EXPECT_EQ(fu_->resolveRelativeTo("ui.png", sheet), bundle("sheets/ui.png"));
  // With no folder in the relative file, the name comes back unchanged.
  EXPECT_EQ(fu_->resolveRelativeTo("ui.png", "ui.plist"), "ui.png");
  // Names read from a data file must not climb out or jump elsewhere.
  for (const char* name : {"../secret.txt", "a/../../b.png", "/etc/passwd", ""}) {
    // Each is refused: .. escaping the folder, an absolute name, and the empty name.
    EXPECT_EQ(fu_->resolveRelativeTo(name, sheet), "") << name;
  }
  ValueMap aliases;
  aliases["ui.png"] = Value("ui-hd.png");
  fu_->setFilenameAliases(aliases);
  // The alias is applied before the join, so its target lands in the sheet's folder.
  EXPECT_EQ(fu_->resolveRelativeTo("ui.png", sheet), bundle("sheets/ui-hd.png"));
}

TEST_F(FileUtilsTest, WholeFileReadsAcceptOnlyRegularFiles) {
  // The explicit length of 12 keeps the embedded NUL, which the plain char* constructor would stop
  // at.
  root_.write("bundle/nul.txt", std::string("before\0after", 12));
  root_.write("bundle/empty.txt", "");
  // Text reads stop at the NUL, while binary reads keep all 12 bytes.
  EXPECT_EQ(fu_->readTextFile("nul.txt"), "before");
  ByteBuffer bytes = fu_->readBinaryFile("nul.txt");
  ASSERT_EQ(bytes.getSize(), 12);
  EXPECT_EQ(std::memcmp(bytes.getBytes(), "before\0after", 12), 0);

  int64_t size = 99;
  // The block is malloc-style and freed by the caller with std::free; size receives the byte
  // count, and 99 is a sentinel showing it was overwritten.
  unsigned char* block = fu_->readFileBytes("a.png", "rb", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(block[0], 'A');
  std::free(block);

  // A folder opens like a file on Linux; it must read as nothing rather than as garbage.
  for (const char* name : {"fonts", "missing.txt", "empty.txt", "", "../secret.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fu_->readTextFile(name), "");
    EXPECT_TRUE(fu_->readBinaryFile(name).isNull());
    size = 99;
    // The test leaves readFileBytes on the empty file open; for the other names it must return
    // null and reset size to 0.
    if (std::string(name) != "empty.txt") EXPECT_EQ(fu_->readFileBytes(name, "rb", &size), nullptr);
    if (std::string(name) != "empty.txt") EXPECT_EQ(size, 0);
  }
  // An absolute folder path is checked too, not only bundle-relative names.
  EXPECT_TRUE(fu_->readBinaryFile(root_.file("data")).isNull());
}

TEST_F(FileUtilsTest, FileAndDirectoryQueries) {
  EXPECT_TRUE(fu_->fileExists("a.png"));
  // An absolute path is checked directly on disk, so a file outside the bundle counts as existing.
  EXPECT_TRUE(fu_->fileExists(root_.file("secret.txt")));
  EXPECT_FALSE(fu_->fileExists("missing.png"));
  EXPECT_FALSE(fu_->fileExists(root_.file("missing")));

  EXPECT_TRUE(fu_->directoryExists(root_.file("extra")));
  EXPECT_FALSE(fu_->directoryExists(root_.file("secret.txt")));
  // With the temp root as search path, bare folder names resolve there; a regular file is no
  // directory, and .. is refused even though <root>/bundle exists.
  fu_->setSearchPaths({root_.path()});
  EXPECT_TRUE(fu_->directoryExists("extra"));
  EXPECT_FALSE(fu_->directoryExists("secret.txt"));
  EXPECT_FALSE(fu_->directoryExists("extra/../bundle"));

  // Both files hold seven bytes ("EXTRA-A", "outside"); a missing relative name gives 0 while a
  // missing absolute path gives -1.
  EXPECT_EQ(fu_->getFileSize("extra/a.png"), 7);
  EXPECT_EQ(fu_->getFileSize(root_.file("secret.txt")), 7);
  EXPECT_EQ(fu_->getFileSize("missing.png"), 0);
  EXPECT_EQ(fu_->getFileSize(root_.file("missing")), -1);
  EXPECT_TRUE(fu_->isAbsolutePath("/x"));
  EXPECT_FALSE(fu_->isAbsolutePath(""));
}

TEST_F(FileUtilsTest, CreateRemoveAndRename) {
  const std::string deep = root_.file("made/one/two");
  // The intermediate folders made and one are created along the way.
  EXPECT_TRUE(fu_->createDirectory(deep));
  struct stat st;
  ASSERT_EQ(::stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Creating an existing folder, here named with a trailing slash, still succeeds.
  EXPECT_TRUE(fu_->createDirectory(deep + "/"));
  // A regular file where a folder should be is a failure, not a success.
  EXPECT_FALSE(fu_->createDirectory(root_.file("secret.txt")));
  EXPECT_FALSE(fu_->createDirectory(root_.file("secret.txt/inner")));

  root_.write("made/one/file.txt", "f");
  // renameFile takes the folder, with its trailing slash, then the old and new names; once
  // file.txt is gone, a second rename fails.
  EXPECT_TRUE(fu_->renameFile(root_.file("made/one/"), "file.txt", "renamed.txt"));
  EXPECT_FALSE(fu_->renameFile(root_.file("made/one/"), "file.txt", "again.txt"));
  EXPECT_TRUE(fu_->removeFile(root_.file("made/one/renamed.txt")));
  // Removing a file that no longer exists reports failure.
  EXPECT_FALSE(fu_->removeFile(root_.file("made/one/renamed.txt")));

  root_.write("made/one/two/leaf.txt", "leaf");
  EXPECT_FALSE(fu_->removeDirectory(root_.file("made")));  // without the trailing "/"
  EXPECT_TRUE(fu_->directoryExists(deep));
  // With the trailing slash, the whole non-empty tree is removed, leaf.txt included.
  EXPECT_TRUE(fu_->removeDirectory(root_.file("made/")));
  EXPECT_FALSE(fu_->directoryExists(root_.file("made")));
}

TEST_F(FileUtilsTest, WritablePathIsDocumentsUnlessOverridden) {
  // The default is XDG_DATA_HOME, set by the fixture to <root>/data, plus pelvarin/.
  EXPECT_EQ(fu_->getWritablePath(), root_.file("data/pelvarin/"));
  fu_->setWritablePath("/elsewhere/");
  EXPECT_EQ(fu_->getWritablePath(), "/elsewhere/");
}

TEST_F(FileUtilsTest, WarnOnMissingFileIsAProcessWideSwitch) {
  EXPECT_TRUE(fu_->getWarnOnMissingFile());
  fu_->setWarnOnMissingFile(false);
  // The flag survives destroyInstance, so a new instance sees the value the old one was given.
  FileUtils::destroyInstance();
  EXPECT_FALSE(FileUtils::getInstance()->getWarnOnMissingFile());
  // This sets the flag back to true so later tests, which expect the default, are not affected.
  FileUtils::getInstance()->setWarnOnMissingFile(true);
}

TEST_F(FileUtilsTest, PropertyListsOfEveryKindBecomeValues) {
  root_.write("bundle/kinds.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>flag</key><true/>
  <key>count</key><integer>12</integer>
  <key>huge</key><integer>9000000000</integer>
  <key>ratio</key><real>0.5</real>
  <key>when</key><date>2010-01-01T00:00:00Z</date>
  <key>blob</key><data>AAE=</data>
  <key>name</key><string>claw</string>
  <key>list</key><array><integer>1</integer><date>2010-01-01T00:00:00Z</date><string>two</string></array>
  <key>nested</key><dict><key>k</key><false/></dict>
</dict></plist>)");
  ValueMap map = fu_->readPlistDictionary("kinds.plist");
  // Nine keys are written; the date and data entries are dropped, leaving seven.
  EXPECT_EQ(map.size(), 7u);
  EXPECT_EQ(map["flag"].getType(), ValueType::Boolean);
  EXPECT_TRUE(map["flag"].asBool());
  EXPECT_EQ(map["count"].getType(), ValueType::Integer);
  EXPECT_EQ(map["count"].asInt(), 12);
  EXPECT_EQ(map["huge"].asInt(), 2147483647);  // clamped, not wrapped
  EXPECT_EQ(map["ratio"].getType(), ValueType::Double);
  EXPECT_EQ(map["ratio"].asDouble(), 0.5);
  EXPECT_EQ(map.count("when"), 0u);
  EXPECT_EQ(map.count("blob"), 0u);
  EXPECT_EQ(map["name"].asString(), "claw");
  const ValueVector& list = map["list"].asValueVector();
  // The date inside the array is dropped as well, so two of three elements remain and "two" moves
  // to index 1.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].asString(), "two");
  EXPECT_EQ(map["nested"].asValueMap().at("k").getType(), ValueType::Boolean);

  root_.write("bundle/list.plist", "<plist><array><integer>3</integer><string>x</string></array></plist>");
  ValueVector array = fu_->readPlistArray("list.plist");
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array[0].asInt(), 3);
  // A root of the other kind, a missing file and a malformed one all give nothing.
  EXPECT_TRUE(fu_->readPlistDictionary("list.plist").empty());
  EXPECT_TRUE(fu_->readPlistArray("kinds.plist").empty());
  EXPECT_TRUE(fu_->readPlistDictionary("missing.plist").empty());
  // The key has no value and neither dict nor plist is closed.
  root_.write("bundle/bad.plist", "<plist><dict><key>a</key>");
  EXPECT_TRUE(fu_->readPlistDictionary("bad.plist").empty());

  const std::string xml = "<plist><dict><key>k</key><integer>4</integer></dict></plist>";
  EXPECT_EQ(fu_->parsePlistDictionary(xml.data(), static_cast<int64_t>(xml.size()))["k"].asInt(), 4);
  // Passing only the first 10 bytes leaves incomplete XML; a null buffer with a nonzero length is
  // refused as well.
  EXPECT_TRUE(fu_->parsePlistDictionary(xml.data(), 10).empty());
  EXPECT_TRUE(fu_->parsePlistDictionary(nullptr, 10).empty());
}

TEST_F(FileUtilsTest, WritePlistDictionaryRoundTripsAndReportsFailure) {
  ValueMap inner;
  inner["deep"] = Value(ValueVector{Value(1), Value("s")});
  ValueMap map;
  // The float comes back as a double; 0.1 has no exact binary form, so its equality only holds if
  // the written text parses back to the same double.
  map["f"] = Value(1.5f);
  map["d"] = Value(0.1);
  map["b"] = Value(false);
  map["i"] = Value(-3);
  map["s"] = Value("text");
  map["m"] = Value(inner);
  map["byte"] = Value(static_cast<unsigned char>(7));
  map["none"] = Value();
  const std::string path = root_.file("data/out.plist");
  // The output folder must exist first, as the failing write into no/such/folder shows.
  ASSERT_TRUE(fu_->createDirectory(root_.file("data")));
  ASSERT_TRUE(fu_->writePlistDictionary(map, path));
  ValueMap back = fu_->readPlistDictionary(path);
  EXPECT_EQ(back.size(), 6u);  // bytes and empty values have no property-list kind
  EXPECT_EQ(back["f"].asDouble(), 1.5);
  EXPECT_EQ(back["d"].asDouble(), 0.1);
  EXPECT_EQ(back["b"].getType(), ValueType::Boolean);
  EXPECT_EQ(back["i"].asInt(), -3);
  EXPECT_EQ(back["s"].asString(), "text");
  EXPECT_EQ(back["m"].asValueMap().at("deep").asValueVector().at(1).asString(), "s");

  EXPECT_FALSE(fu_->writePlistDictionary(map, root_.file("no/such/folder/out.plist")));
  EXPECT_FALSE(fu_->writePlistDictionary(map, root_.file("extra")));  // a folder is in the way
}

// Writes a zip archive with the given entries (name, contents, compression method).
void makeZip(const std::string& path, const std::vector<std::tuple<std::string, std::string, int>>& entries) {
  // With APPEND_STATUS_CREATE, zipOpen starts a new archive; an ASSERT failure in this void helper
  // returns only from the helper, and the test goes on.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, contents, method] : entries) {
    zip_fileinfo info{};
    // Method 0 stores the bytes as they are with level 0, while Z_DEFLATED uses zlib's default
    // level.
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  method ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode, so every byte comes back untranslated.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
  // Truncates, then replaces the whole file with the given bytes.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(FileUtilsTest, ZipEntriesAreReadOnlyWhenWhole) {
  const std::string stored = "stored entry: hello hello hello";
  const std::string packed(5000, 'z');
  const std::string path = root_.file("pack.zip");
  // The archive holds a stored entry in a subfolder, a 5000-byte deflated run that compresses
  // well, and an empty stored entry.
  makeZip(path, {{"dir/stored.txt", stored, 0}, {"packed.txt", packed, Z_DEFLATED}, {"empty", "", 0}});

  // Returns the entry's bytes, or "<null>" when readZipEntry gives null, in which case size must
  // have been reset from 99 to 0; std::free on null does nothing.
  auto entry = [&](const std::string& zip, const std::string& name) {
    int64_t size = 99;
    unsigned char* block = fu_->readZipEntry(zip, name, &size);
    std::string out =
        block ? std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)) : "<null>";
    if (!block) EXPECT_EQ(size, 0) << name;
    std::free(block);
    return out;
  };
  EXPECT_EQ(entry(path, "dir/stored.txt"), stored);
  EXPECT_EQ(entry(path, "packed.txt"), packed);
  EXPECT_EQ(entry(path, "empty"), "");
  EXPECT_EQ(entry(path, "DIR/STORED.TXT"), "<null>");  // names are case-sensitive
  EXPECT_EQ(entry(path, "missing"), "<null>");
  // An empty archive path, a file that is not a zip and a folder all fail.
  EXPECT_EQ(entry("", "packed.txt"), "<null>");
  EXPECT_EQ(entry(root_.file("secret.txt"), "packed.txt"), "<null>");
  EXPECT_EQ(entry(root_.path(), "packed.txt"), "<null>");

  const std::string original = readAll(path);
  // One changed byte in the stored data: the CRC no longer matches.
  std::string corrupt = original;
  // The first "hello" lies in dir/stored.txt's data, which is stored uncompressed, so one byte can
  // be changed in place.
  corrupt[corrupt.find("hello")] = 'j';
  writeAll(root_.file("crc.zip"), corrupt);
  EXPECT_EQ(entry(root_.file("crc.zip"), "dir/stored.txt"), "<null>");

  // The directory claims more bytes than the deflated stream holds: the read comes up short.
  std::string longer = original;
  // PK\x01\x02 starts each central directory header, and its file name begins 46 bytes in, so the
  // loop walks the headers until it reaches packed.txt.
  size_t central = longer.find("PK\x01\x02");
  while (central != std::string::npos && longer.compare(central + 46, 10, "packed.txt") != 0) {
    central = longer.find("PK\x01\x02", central + 4);
  }
  ASSERT_NE(central, std::string::npos);
  // PK\x03\x04 starts each local header, whose file name begins at offset 30.
  size_t local = longer.find("PK\x03\x04");
  while (local != std::string::npos && longer.compare(local + 30, 10, "packed.txt") != 0) {
    local = longer.find("PK\x03\x04", local + 4);
  }
  ASSERT_NE(local, std::string::npos);
  // 5100 bytes are claimed for a stream that inflates to 5000.
  uint32_t claimed = static_cast<uint32_t>(packed.size() + 100);
  std::memcpy(&longer[central + 24], &claimed, 4);  // both headers, so they agree with each other
  std::memcpy(&longer[local + 22], &claimed, 4);
  writeAll(root_.file("short.zip"), longer);
  EXPECT_EQ(entry(root_.file("short.zip"), "packed.txt"), "<null>");

  // Claiming far more than the compressed bytes could ever hold is refused before allocating.
  std::string bomb = original;
  // Only the central header's uncompressed size changes this time.
  claimed = 0xFFFFFFF0u;
  std::memcpy(&bomb[central + 24], &claimed, 4);
  writeAll(root_.file("bomb.zip"), bomb);
  EXPECT_EQ(entry(root_.file("bomb.zip"), "packed.txt"), "<null>");

  // The first half keeps the local data but loses the central directory at the end of the file.
  writeAll(root_.file("cut.zip"), original.substr(0, original.size() / 2));
  EXPECT_EQ(entry(root_.file("cut.zip"), "packed.txt"), "<null>");
}

}  // namespace

namespace {

// The service as the game gets it: the bundle assembled next to the executable, its sprite sheets read
// as property lists.
TEST(FileUtilsBundleTest, ReadsTheAssembledBundle) {
  // With IOSKIT_BUNDLE given no value, lookups must fall back to MIRELO_BUNDLE_DIR, as the
  // expectation below requires.
  ScopedEnv bundleEnv("IOSKIT_BUNDLE", std::nullopt);
  FileUtils::destroyInstance();
  FileUtils* files = FileUtils::getInstance();
  EXPECT_EQ(files->resolvePath("PVSpriteSheet.plist"),
            std::string(MIRELO_BUNDLE_DIR) + "/PVSpriteSheet.plist");
  ValueMap sheet = files->readPlistDictionary("PVSpriteSheet.plist");
  // Only the shape is checked: frames is a non-empty map whose first value is itself a map.
  ASSERT_EQ(sheet["frames"].getType(), ValueType::Map);
  EXPECT_FALSE(sheet["frames"].asValueMap().empty());
  EXPECT_EQ(sheet["frames"].asValueMap().begin()->second.getType(), ValueType::Map);
  // Destroyed again so the instance built without IOSKIT_BUNDLE does not carry into other tests.
  FileUtils::destroyInstance();
}

}  // namespace
